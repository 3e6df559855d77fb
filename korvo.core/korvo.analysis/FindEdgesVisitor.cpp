/*
 * Walks the value of each valued path, resolves the names in it to symbol-tree nodes and records
 * the span of valued paths found there in the dependency graph. findEdgesType1 sets the position,
 * object node and document that the visit methods read, so these hold for one path at a time.
 * findEdgesType2 adds the containment span and moves the expected position on. The visits do not
 * recurse: they queue operands, which walk takes up.
 */
#include "korvo.analysis/FindEdgesVisitor.h"

#include <algorithm>

#include "korvo.analysis/SymbolTree.h"
#include "korvo.analysis/SymbolTreeNode.h"
#include "korvo.analysis/TopologicalPath.h"
#include "korvo.nodes/Array.h"
#include "korvo.nodes/BinaryOp.h"
#include "korvo.nodes/Call.h"
#include "korvo.nodes/Constant.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/Indexing.h"
#include "korvo.nodes/MemberAccess.h"
#include "korvo.nodes/MethodDeclaration.h"
#include "korvo.nodes/Unary.h"

namespace Korvo {

// The parameter is empty once moved into the member it shadows, so the index is built from
// this->tree. This relies on the header declaring tree, ownIndex and index in that order.
FindEdgesVisitor::FindEdgesVisitor(std::shared_ptr<SymbolTree> tree,
                                   std::vector<std::shared_ptr<TopologicalPath>> paths)
    : tree(std::move(tree)), ownIndex(std::in_place, *this->tree), index(&*ownIndex), dependencies(std::move(paths)) {}

FindEdgesVisitor::FindEdgesVisitor(std::shared_ptr<SymbolTree> tree, const ValuedPathIndex& index)
    : tree(std::move(tree)), index(&index), dependencies(index.paths(), DependencyGraph::Borrowed{}) {}

std::optional<std::size_t> FindEdgesVisitor::positionOf(const TopologicalPath* path) {
    const auto& valued = dependencies.valued();
    if (expected < valued.size() && valued[expected].get() == path)
        return expected;
    // Filled at the first miss of the expected position. A path that is not among the valued ones
    // gives none, and both callers then record nothing.
    if (positions.empty())
        for (std::size_t i = 0; i < valued.size(); ++i)
            positions.emplace(valued[i].get(), i);
    const auto found = positions.find(path);
    if (found == positions.end())
        return std::nullopt;
    return found->second;
}

void FindEdgesVisitor::findEdgesType1(const std::shared_ptr<TopologicalPath>& path) {
    if (!path || !path->hasElements())
        return;
    auto value = path->getValue();
    const auto position = positionOf(path.get());
    if (!value || !position)
        return;
    current = *position;
    if (index->walked(current)) {
        thisNode = index->thisNode(current);
    } else {
        // Paths share their leading elements: the node is found from what was reached before.
        thisNode = tree->followPath(path->calculateThisPath(), reached);
    }
    document = path->last().getOwningDocument();
    walk(value);
}

void FindEdgesVisitor::walk(const ExprPtr& expression) {
    pending.clear();
    pending.push_back(expression);
    while (!pending.empty()) {
        // For a + b * c the sum asks for a, then b * c; pushed in reverse, they leave a on top.
        // The move keeps the expression owned during its visit, after its slot is popped.
        ExprPtr next = std::move(pending.back());
        pending.pop_back();
        next->accept(*this);
        // The operands asked for are visited next, the first asked first.
        pending.insert(pending.end(), std::make_move_iterator(requested.rbegin()),
                       std::make_move_iterator(requested.rend()));
        requested.clear();
    }
}

void FindEdgesVisitor::dispatch(const ExprPtr& expression) {
    if (expression)
        requested.push_back(expression);
}

void FindEdgesVisitor::findEdgesType2(const std::shared_ptr<TopologicalPath>& path) {
    const auto position = path ? positionOf(path.get()) : std::nullopt;
    if (!position)
        return;
    // Only this step advances the guess, since findEdgesType1 asks for the same path just before.
    expected = *position + 1;
    if (index->walked(*position)) {
        dependencies.addBelow(*position, index->holderSpan(*position));
        return;
    }
    dependencies.addBelow(*position, spanOf(tree->followPath(path, reached)));
}

void FindEdgesVisitor::addReads(const SymbolTreeNode* node) {
    dependencies.addReads(current, spanOf(node));
}

void FindEdgesVisitor::visitConstant(const ConstantPtr& constant) {
    if (constant->getTokenType() != TokenType::Identifier)
        return;
    const Token token = constant->getToken();
    // The document's names come first; a name it does not resolve is taken as a child of the
    // object the value is written in.
    auto resolved = document ? document->nsLookupConstOrVar(token.lexeme) : nullptr;
    if (resolved && resolved->isVarAssignment())
        // A path made of the variable would step by the variable's own name
        // below its root; its value lives at the root itself.
        addReads(tree->rootNodeOf(resolved));
    else if (resolved)
        addReads(tree->followPath(TopologicalPath::fromNode(resolved)).get());
    else
        addReads(thisNode ? thisNode->childNamed(token.lexeme) : nullptr);
}

void FindEdgesVisitor::visitMemberAccess(const MemberAccessPtr& access) {
    // An access that is not flat gives no segments.
    segments.clear();
    access->flattenInto(segments);
    if (segments.empty()) {
        dispatch(access->getReceiver());
        return;
    }

    const SymbolTreeNode* read = nullptr;
    bool resolvedPrefix = false;
    std::string prefix;
    // The shortest prefix the document resolves wins: for a.b.c with only a.b known, the loop
    // stops at k = 2 and follows the remaining c from that root. After that thisNode is not tried,
    // even if the rest leads nowhere.
    for (std::size_t k = 1; k <= segments.size() && document; ++k) {
        if (k > 1)
            prefix += '.';
        prefix += segments[k - 1];
        if (auto resolved = document->nsLookupConstOrVar(prefix)) {
            auto root = tree->followPath(TopologicalPath::fromNode(resolved));
            read = root ? root->followSegments(segments, k) : nullptr;
            resolvedPrefix = true;
            break;
        }
    }
    if (!resolvedPrefix && thisNode)
        read = thisNode->followSegments(segments, 0);

    // With no valued path at the node, the access is shortened by a step: a.b.c falls back to
    // visiting a.b.
    const DependencyGraph::Span span = spanOf(read);
    if (!span.empty())
        dependencies.addReads(current, span);
    else
        dispatch(access->getReceiver());
}

void FindEdgesVisitor::visitCall(const CallPtr& call) {
    auto callee = call->getReceiver();
    auto method = call->getMethod();
    // The callee's own name is not looked up, only the object it is called on: a.b.f(x) visits a.b
    // and x. For a static method the arguments alone count.
    if (callee && (!method || !method->isStatic()) && callee->isMemberAccess())
        dispatch(callee->asMemberAccess()->getReceiver());
    for (const auto& argument : call->getArguments())
        dispatch(argument);
}

void FindEdgesVisitor::visitArray(const ArrayPtr& array) {
    for (const auto& element : array->getElements())
        dispatch(element);
}

void FindEdgesVisitor::visitUnary(const UnaryPtr& unary) {
    dispatch(unary->getOperand());
}

void FindEdgesVisitor::visitBinaryOp(const BinaryOpPtr& op) {
    dispatch(op->getLhs());
    dispatch(op->getRhs());
}

void FindEdgesVisitor::visitIndexing(const IndexingPtr& indexing) {
    dispatch(indexing->getReceiver());
    dispatch(indexing->getIndex());
}

}  // namespace Korvo
