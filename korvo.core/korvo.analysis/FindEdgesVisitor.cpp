#include "korvo.analysis/FindEdgesVisitor.h"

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

FindEdgesVisitor::FindEdgesVisitor(std::shared_ptr<SymbolTree> tree,
                                   std::vector<std::shared_ptr<TopologicalPath>> paths)
    : tree(std::move(tree)), paths(std::move(paths)) {}

void FindEdgesVisitor::findEdgesType1(const std::shared_ptr<TopologicalPath>& path) {
    if (!path || !path->hasElements())
        return;
    auto value = path->getValue();
    if (!value)
        return;
    currentPath = path;
    thisPath = path->calculateThisPath();
    // Paths share their leading elements: the node is found from what was reached before.
    thisNode = tree->followPath(thisPath, reached);
    document = path->last().getOwningDocument();
    walk(value);
}

void FindEdgesVisitor::walk(const ExprPtr& expression) {
    pending.clear();
    pending.push_back(expression);
    while (!pending.empty()) {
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
    belowPath.clear();
    if (auto node = tree->followPath(path, reached))
        node->collectMaximalValuedPaths(belowPath);
    for (const auto& below : belowPath)
        if (below != path)
            path->addEdge(below);
}

const std::vector<std::shared_ptr<TopologicalPath>>& FindEdgesVisitor::valuedPathsBelowThis(const std::string& name) {
    sources.clear();
    if (auto* child = thisNode ? thisNode->childNamed(name) : nullptr)
        child->collectMaximalValuedPaths(sources);
    return sources;
}

void FindEdgesVisitor::addValueEdges(const std::vector<std::shared_ptr<TopologicalPath>>& sources) {
    for (const auto& source : sources)
        source->addEdge(currentPath);
}

void FindEdgesVisitor::visitConstant(const ConstantPtr& constant) {
    if (constant->getTokenType() != TokenType::Identifier)
        return;
    const Token token = constant->getToken();
    auto resolved = document ? document->nsLookupConstOrVar(token.lexeme) : nullptr;
    if (resolved && resolved->isVarAssignment())
        // A path made of the variable would step by the variable's own name
        // below its root; its value lives at the root itself.
        addValueEdges(tree->lookupMaximalValuedPathsFromRoot(resolved));
    else if (resolved)
        addValueEdges(tree->lookupMaximalValuedPathsFromPath(TopologicalPath::fromNode(resolved)));
    else
        addValueEdges(valuedPathsBelowThis(token.lexeme));
}

void FindEdgesVisitor::visitMemberAccess(const MemberAccessPtr& access) {
    if (!access->isFlat()) {
        dispatch(access->getReceiver());
        return;
    }
    std::vector<std::string> segments;
    access->flattenInto(segments);

    sources.clear();
    bool resolvedPrefix = false;
    std::string prefix;
    for (std::size_t k = 1; k <= segments.size() && document; ++k) {
        prefix += (k == 1 ? "" : ".") + segments[k - 1];
        if (auto resolved = document->nsLookupConstOrVar(prefix)) {
            sources = tree->lookupMaximalValuedPathsFromMemberAccess(TopologicalPath::fromNode(resolved), access, k);
            resolvedPrefix = true;
            break;
        }
    }
    if (!resolvedPrefix && thisNode)
        thisNode->collectMaximalValuedPathsForMemberAccess(access, sources, 0);

    if (!sources.empty())
        addValueEdges(sources);
    else
        dispatch(access->getReceiver());
}

void FindEdgesVisitor::visitCall(const CallPtr& call) {
    auto callee = call->getReceiver();
    auto method = call->getMethod();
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
