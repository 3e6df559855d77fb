/*
 * Implements the node of one assignment: making it, unbinding it and answering questions about its
 * full path, types and source. Owners and types are set after construction and live in bound,
 * which stays null until the first setter runs. The full-path queries follow the owning
 * declarations through enclosingChain, so before owners are set they see this node alone.
 */
#include "korvo.nodes/VarAssignment.h"

#include "korvo.nodes/Annotation.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/Expression.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.nodes/NodePool.h"
#include "korvo.nodes/NodeVisitor.h"
#include "korvo.utils/Files.h"
#include "korvo.utils/OnDemand.h"

#include <algorithm>
#include <unordered_set>

namespace Korvo {

VarAssignment::VarAssignment(CreateKey, TokenPath targetSegments, const Token& typeModifier, TokenPath typeSegments,
                             std::vector<AnnotationPtr> annotations, std::vector<VarAssignPtr> members, ExprPtr value)
    : Node(NodeType::VarAssignment),
      targetSegments(std::move(targetSegments)),
      typeModifier(typeModifier),
      typeSegments(std::move(typeSegments)),
      value(std::move(value)) {
    // With neither annotations nor members, parts stays null and the getters fall back to an empty
    // list.
    if (!annotations.empty() || !members.empty()) {
        parts = std::make_unique<Block>(Block{std::move(annotations), std::move(members)});
    }
}

VarAssignment::~VarAssignment() = default;

VarAssignPtr VarAssignment::create(TokenPath targetSegments, const Token& typeModifier, TokenPath typeSegments,
                                   std::vector<AnnotationPtr> annotations, std::vector<VarAssignPtr> members,
                                   ExprPtr value) {
    return NodePool::make<VarAssignment>(CreateKey(), std::move(targetSegments), typeModifier,
                                         std::move(typeSegments), std::move(annotations), std::move(members),
                                         std::move(value));
}

VarAssignPtr VarAssignment::asVarAssignment() { return shared_from_this(); }

void VarAssignment::accept(NodeVisitor& visitor) {
    visitor.visitVarAssignment(shared_from_this());
}

void VarAssignment::unbind() {
    // Drops owners, types and target declarations at once. Owners are held by shared pointers, so
    // a member and the declaration listing it keep each other alive until this link is cut.
    bound.reset();
    for (const auto& annotation : getAnnotations()) {
        if (annotation) {
            annotation->unbind();
        }
    }
    for (const auto& member : getMembers()) {
        if (member) {
            member->unbind();
        }
    }
    if (value) {
        value->unbind();
    }
}

void VarAssignment::appendToAnnotations(AnnotationPtr annotation) {
    Internal::madeOnDemand(parts).annotations.push_back(std::move(annotation));
}

void VarAssignment::appendToMembers(VarAssignPtr member) {
    Internal::madeOnDemand(parts).members.push_back(std::move(member));
}

bool VarAssignment::isFormerVarDeclaration() const {
    // The model must be this node's own owner, with no declaration in between: a typed target x
    // qualifies, a typed a.b does not.
    return owningModel() && !owningDeclaration() && targetSegments.size() == 1 && !typeSegments.empty();
}

bool VarAssignment::isNestedDeclaration() const {
    // A target of two or more segments counts as nested even without an owning declaration, so a
    // typed a.b qualifies, while a.b with neither type nor modifier does not.
    const bool nested = owningDeclaration() || targetSegments.size() >= 2;
    // A default token is no modifier either.
    const bool modifier = typeModifier.type() != TokenType::Absent && typeModifier.type() != TokenType::Unset;
    return nested && (modifier || !typeSegments.empty());
}

std::vector<const VarAssignment*> VarAssignment::enclosingChain() const {
    std::vector<const VarAssignment*> chain;
    enclosingChainInto(chain);
    return chain;
}

void VarAssignment::enclosingChainInto(std::vector<const VarAssignment*>& chain) const {
    // Starting with this node lets the repeat check also catch owners that lead back here.
    chain.assign(1, this);
    // A cycle of owners ends the chain. Chains are short: a search of the
    // chain finds a repeat, and only a long chain takes a set.
    std::unordered_set<const VarAssignment*> seen;
    auto repeated = [&](const VarAssignment* node) {
        if (chain.size() < 16) {
            return std::find(chain.begin(), chain.end(), node) != chain.end();
        }
        // The first lookup at 16 nodes copies the whole chain into the set. From then on each
        // insert both tests and records a node, and the loop pushes every node that passes, so set
        // and chain stay in step.
        if (seen.empty()) {
            seen.insert(chain.begin(), chain.end());
        }
        return !seen.insert(node).second;
    };
    for (const VarAssignment* node = owningDeclaration(); node && !repeated(node); node = node->owningDeclaration()) {
        chain.push_back(node);
    }
    // The walk went from the inside out; callers expect the outermost first.
    std::reverse(chain.begin(), chain.end());
}

std::string VarAssignment::getSourceIdOrDefault() const {
    // Without an enclosing declaration no walk is needed: the document decides, then the model,
    // and with neither the result is empty.
    if (!owningDeclaration()) {
        return owningDocument() ? owningDocument()->getSourceId()
                                : owningModel() ? owningModel()->getSourceIdOrDefault() : std::string();
    }
    std::unordered_set<const VarAssignment*> seen;
    // The nearest node with a document or model decides, the document first if it has both. A
    // repeated node ends the walk, so a cycle of owners gives an empty string.
    for (const VarAssignment* node = this; node && seen.insert(node).second; node = node->owningDeclaration()) {
        if (node->owningDocument()) {
            return node->owningDocument()->getSourceId();
        }
        if (node->owningModel()) {
            return node->owningModel()->getSourceIdOrDefault();
        }
    }
    return std::string();
}

std::string VarAssignment::targetSegmentsAsString() const {
    return targetSegments.asString();
}

std::string VarAssignment::targetSegmentsAsStringSkipLast() const {
    // The size less one would wrap around for an empty path, hence the separate case.
    return targetSegments.empty() ? std::string() : std::string(targetSegments.textUpTo(targetSegments.size() - 1));
}

std::string VarAssignment::targetSegmentsUpToAsString(size_t n) const {
    return std::string(targetSegments.textUpTo(n));
}

std::string VarAssignment::typeSegmentsAsString() const {
    return typeSegments.asString();
}

void VarAssignment::collectCompleteTargetSegments(std::vector<Token>& out) const {
    // Appends to out without clearing it, so a caller can gather several paths in one list.
    for (const VarAssignment* node : enclosingChain()) {
        out.insert(out.end(), node->targetSegments.begin(), node->targetSegments.end());
    }
}

std::vector<Token> VarAssignment::getCompleteTargetSegments() const {
    std::vector<Token> segments;
    collectCompleteTargetSegments(segments);
    return segments;
}

std::string VarAssignment::completeTargetSegmentsAsString() const {
    // Without an owner the chain would be this node alone, so the list is spared.
    if (!owningDeclaration()) {
        return targetSegmentsAsString();
    }
    std::string path;
    bool first = true;
    // Owners a and b.c around a target d give a.b.c.d. The flag decides about the dot rather than
    // the text so far, so an empty outermost target is still followed by one.
    for (const VarAssignment* node : enclosingChain()) {
        if (!first) {
            path += '.';
        }
        path += node->targetSegmentsAsString();
        first = false;
    }
    return path;
}

std::string VarAssignment::completeTargetSegmentsAsStringSkipLast() const {
    const auto chain = enclosingChain();
    std::string path;
    if (chain.size() > 1) {
        // The last but one in the chain is the direct owner. Under owner a, target b.c gives a.b;
        // target b gives just a, with no trailing dot, as nothing of its own remains.
        path = chain[chain.size() - 2]->completeTargetSegmentsAsString();
        if (targetSegments.size() > 1) {
            path += '.';
        }
    }
    return path + targetSegmentsAsStringSkipLast();
}

void VarAssignment::collectCompleteTargetTypes(std::vector<VarAssignPtr>& out) const {
    for (const VarAssignment* node : enclosingChain()) {
        const auto& types = node->getTargetTypes();
        out.insert(out.end(), types.begin(), types.end());
    }
}

std::vector<VarAssignPtr> VarAssignment::getCompleteTargetTypes() const {
    std::vector<VarAssignPtr> types;
    collectCompleteTargetTypes(types);
    return types;
}

TypePtr VarAssignment::getResolvedType() const {
    if (!bound) {
        return nullptr;
    }
    // The type set on this node wins over that of the last target declaration. Only that
    // declaration's own type is read, without resolving it further, so the result can still be
    // null.
    if (bound->type) {
        return bound->type;
    }
    if (!bound->targetTypes.empty() && bound->targetTypes.back()) {
        return bound->targetTypes.back()->getType();
    }
    return nullptr;
}

bool VarAssignment::isExtended() const {
    if (!owningModel()) {
        return false;
    }
    const ModelDeclPtr base = owningModel()->getExtends();
    // Asks with the complete path, so a member b nested in a is looked up as a.b and not confused
    // with a top-level b.
    return base && base->isExtendedSymbol(completeTargetSegmentsAsString());
}

std::string VarAssignment::getNameWithNamespace(const std::string& separator) const {
    // Qualifies only a single-segment target bound to a document and to no model; others give an
    // empty string.
    if (owningModel() || !owningDocument() || targetSegments.size() != 1) {
        return std::string();
    }
    const auto& ns = owningDocument()->getNamespace();
    // front returns a temporary token, and binding a reference to its member keeps the whole token
    // alive until the end of the function.
    const std::string& name = targetSegments.front().lexeme;
    return ns.empty() ? name : Internal::join(ns, separator, 0) + separator + name;
}

}  // namespace Korvo
