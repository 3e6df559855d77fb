/*
 * Turns syntax nodes into path elements and answers questions about an element by asking its node.
 * createInto makes the elements and stores in each the segment index that getType and getNameToken
 * later use to find their entry in the assignment. The accessors branch on the node's kind and
 * fall back to null, an absent token or placeholder text when the node is missing or of another
 * kind.
 */
#include "korvo.analysis/PathNode.h"

#include "korvo.nodes/Annotation.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/Expression.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.nodes/VarAssignment.h"

namespace Korvo {

namespace {

// The path keeps its nodes: reading one needs no shared pointer of its own.
const VarAssignment* assignmentAt(const std::shared_ptr<Node>& node) {
    // The kind check is what makes the unchecked static_cast valid; the pointer lives only as long
    // as the caller's node.
    return node && node->isVarAssignment() ? static_cast<const VarAssignment*>(node.get()) : nullptr;
}

const ModelDeclaration* modelAt(const std::shared_ptr<Node>& node) {
    return node && node->isModelDeclaration() ? static_cast<const ModelDeclaration*>(node.get()) : nullptr;
}

const Annotation* annotationAt(const std::shared_ptr<Node>& node) {
    return node && node->isAnnotation() ? static_cast<const Annotation*>(node.get()) : nullptr;
}

}  // namespace

PathNode::PathNode(std::shared_ptr<Node> node, std::string symbol, std::size_t index)
    : node(std::move(node)), symbol(std::move(symbol)), index(index) {}

// An assignment to a target of three segments hands on three elements with indices 0, 1 and 2, all
// sharing the same node, and returns 3.
std::size_t PathNode::createInto(const std::shared_ptr<Node>& node, Sink sink, void* target) {
    if (!node)
        return 0;
    if (const auto* assignment = assignmentAt(node)) {
        const auto& segments = assignment->getTargetSegments();
        const std::size_t count = segments.size();
        // The text of a single segment is its lexeme, without a search for it.
        for (std::size_t i = 0; i < count; ++i)
            sink(target, PathNode(node, std::string(count == 1 ? segments.text() : segments.lexeme(i)), i));
        return count;
    }
    if (node->isModelDeclaration()) {
        // The element is handed on but 0 is returned, since a model element is not a symbol
        // element.
        sink(target, PathNode(node, std::string(), 0));
        return 0;
    }
    if (const auto* annotation = annotationAt(node)) {
        // An annotation stands one level below its owner, hence index 1.
        sink(target, PathNode(node, annotation->getIdentifier().lexeme, 1));
        return 1;
    }
    return 0;
}

// Counts model elements as well, so a model gives 1 here although createInto returns 0 for it; a
// target of three segments gives 3 in both.
std::size_t PathNode::countOf(const Node* node) {
    if (!node)
        return 0;
    if (node->isVarAssignment())
        return static_cast<const VarAssignment*>(node)->getTargetSegments().size();
    return node->isModelDeclaration() || node->isAnnotation() ? 1 : 0;
}

void PathNode::setOuterType(const std::shared_ptr<Type>& type) {
    // Comparing first spares the reference count updates of assigning a shared pointer that is
    // already there.
    if (outerType != type)
        outerType = type;
}

bool PathNode::isModel() const {
    return node && node->isModelDeclaration();
}

bool PathNode::isValid() const {
    return node && node->isValid();
}

bool PathNode::isConstModel() const {
    const auto* model = modelAt(node);
    return model && model->isConst();
}

std::shared_ptr<Expression> PathNode::getValue() const {
    const auto* assignment = assignmentAt(node);
    return assignment ? assignment->getValue() : nullptr;
}

std::shared_ptr<Type> PathNode::getType() const {
    if (!node)
        return nullptr;
    // A model declaration is itself a type, so the result shares ownership of the node.
    if (node->isModelDeclaration())
        return std::static_pointer_cast<ModelDeclaration>(node);
    if (const auto* assignment = assignmentAt(node)) {
        // The assignment's own type wins for every segment, whatever the index; the target types
        // are consulted only without it.
        if (auto own = assignment->getType())
            return own;
        const auto& targetTypes = assignment->getTargetTypes();
        // Unresolved targets have no entry; answer no type instead of reading past the end.
        if (index < targetTypes.size() && targetTypes[index])
            return targetTypes[index]->getType();
        return nullptr;
    }
    if (const auto* annotation = annotationAt(node)) {
        const auto& value = annotation->getValue();
        return value ? value->getType() : nullptr;
    }
    return nullptr;
}

std::shared_ptr<Document> PathNode::getOwningDocument() const {
    if (!node)
        return nullptr;
    // The helpers accept a null node, but each kind has to be asked in turn because the accessor
    // is reached through the concrete class.
    if (const auto* model = modelAt(node))
        return model->getOwningDocument();
    if (const auto* assignment = assignmentAt(node))
        return assignment->getOwningDocument();
    if (const auto* annotation = annotationAt(node))
        return annotation->getOwningDocument();
    return nullptr;
}

std::string PathNode::getSourceId() const {
    auto document = getOwningDocument();
    return document ? document->getSourceId() : std::string("<null>");
}

std::string PathNode::toString() const {
    // A model is shown by its qualified name rather than by the stored symbol.
    if (const auto* model = modelAt(node))
        return model->getNameWithNamespace(".");
    return symbol;
}

Token PathNode::getNameToken() const {
    if (node) {
        if (const auto* model = modelAt(node))
            return model->getNameToken();
        if (const auto* annotation = annotationAt(node))
            return annotation->getIdentifier();
        if (const auto* assignment = assignmentAt(node)) {
            const auto& segments = assignment->getTargetSegments();
            // The index comes from the constructor unchecked, so one past the segments ends in the
            // absent token.
            if (index < segments.size())
                return segments[index];
        }
    }
    return Token::None();
}

bool PathNode::operator==(const PathNode& other) const {
    // Identity applies only when both elements are models; a model against a symbol element is
    // decided by their symbols. Nodes and indices of two symbol elements are not compared, so
    // equal names in different assignments are equal.
    if (isModel() && other.isModel())
        return node == other.node;
    return symbol == other.symbol;
}

}  // namespace Korvo
