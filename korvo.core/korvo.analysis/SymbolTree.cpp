#include "korvo.analysis/SymbolTree.h"

#include "korvo.analysis/SymbolTreeNode.h"
#include "korvo.analysis/TopologicalPath.h"
#include "korvo.nodes/MemberAccess.h"
#include "korvo.nodes/Type.h"
#include "korvo.nodes/VarAssignment.h"

namespace Korvo {

namespace {

std::shared_ptr<Type> declaredType(const std::shared_ptr<SymbolTreeNode>& node) {
    return node && node->getDeclaration() ? node->getDeclaration()->getType() : nullptr;
}

}  // namespace

SymbolTree::SymbolTree(std::shared_ptr<ErrorReporter> reporter) : reporter(std::move(reporter)) {}

std::shared_ptr<SymbolTree> SymbolTree::fromRootNodes(const std::vector<std::shared_ptr<Node>>& rootNodes,
                                                      std::shared_ptr<ErrorReporter> reporter) {
    auto tree = std::make_shared<SymbolTree>(reporter);
    for (const auto& root : rootNodes) {
        if (!root)
            continue;
        auto node = SymbolTreeNode::create(tree, reporter);
        tree->roots.insert(root, node);
        SymbolTreeNode::OpenPaths openModelPaths;
        node->grow_outer_types(TopologicalPath::fromNode(root), nullptr, openModelPaths);
        openModelPaths.clear();
        node->grow_max_paths(TopologicalPath::fromNode(root), nullptr, openModelPaths);
    }
    return tree;
}

std::shared_ptr<SymbolTreeNode> SymbolTree::rootNodeFor(const PathPtr& path) const {
    if (!path || !path->hasElements())
        return nullptr;
    return roots.find(path->first().getNode());
}

std::shared_ptr<SymbolTreeNode> SymbolTree::followPath(const PathPtr& path) const {
    auto root = rootNodeFor(path);
    return root ? root->followPath(path, 0) : nullptr;
}

std::shared_ptr<Type> SymbolTree::lookupTypeWalking(const PathPtr& path, std::size_t n) const {
    auto root = rootNodeFor(path);
    if (!root)
        return nullptr;
    if (path->length() == 1)
        return path->getType();
    return declaredType(root->followPath(path, n));
}

std::shared_ptr<Type> SymbolTree::lookupTypeFromPath(const PathPtr& path) const {
    return lookupTypeWalking(path, 0);
}

std::shared_ptr<Type> SymbolTree::lookupTypeFromPathUntil(const PathPtr& path, std::size_t n) const {
    return lookupTypeWalking(path, n);
}

std::vector<std::shared_ptr<Type>> SymbolTree::lookupTypesFromPath(const PathPtr& path) const {
    auto root = rootNodeFor(path);
    if (!root)
        return {};
    if (path->length() == 1)
        return {path->getType()};
    return root->followOuterTypes(path, 0);
}

std::shared_ptr<Type> SymbolTree::lookupTypeFromIdentifier(const PathPtr& path, const Token& token) const {
    auto node = followPath(path);
    return node ? declaredType(node->getChild(token.lexeme)) : nullptr;
}

std::shared_ptr<Type> SymbolTree::lookupTypeFromMemberAccess(const PathPtr& path,
                                                             const std::shared_ptr<MemberAccess>& memberAccess,
                                                             std::size_t start) const {
    auto node = followPath(path);
    return node ? declaredType(node->followMemberAccess(memberAccess, start)) : nullptr;
}

SymbolTree::Paths SymbolTree::lookupMaximalValuedPaths() const {
    Paths result;
    for (const auto& [syntaxNode, root] : roots)
        root->collectMaximalValuedPaths(result);
    return result;
}

SymbolTree::Paths SymbolTree::lookupMaximalValuedPathsFromPath(const PathPtr& path) const {
    Paths result;
    if (auto node = followPath(path))
        node->collectMaximalValuedPaths(result);
    return result;
}

SymbolTree::Paths SymbolTree::lookupMaximalValuedPathsFromFromIdentifier(const PathPtr& path,
                                                                        const Token& token) const {
    Paths result;
    auto node = followPath(path);
    if (auto child = node ? node->getChild(token.lexeme) : nullptr)
        child->collectMaximalValuedPaths(result);
    return result;
}

SymbolTree::Paths SymbolTree::lookupMaximalValuedPathsFromMemberAccess(
    const PathPtr& path, const std::shared_ptr<MemberAccess>& memberAccess, std::size_t start) const {
    Paths result;
    if (auto node = followPath(path))
        node->collectMaximalValuedPathsForMemberAccess(memberAccess, result, start);
    return result;
}

SymbolTree::Paths SymbolTree::lookupMaximalValuedPathsFromRoot(const std::shared_ptr<Node>& root) const {
    Paths result;
    if (auto node = roots.find(root))
        node->collectMaximalValuedPaths(result);
    return result;
}

SymbolTree::Paths SymbolTree::lookupAnnotations() const {
    Paths result;
    for (const auto& [syntaxNode, root] : roots)
        root->collectAnnotations(result);
    return result;
}

SymbolTree::Paths SymbolTree::lookupEmptyTypes() const {
    Paths result;
    for (const auto& [syntaxNode, root] : roots)
        root->collectEmptyPaths(result, TopologicalPath::fromNode(syntaxNode));
    return result;
}

void SymbolTree::invalidatePathsAndReportErrors() const {
    for (const auto& [syntaxNode, root] : roots)
        root->invalidatePathsAndReportErrors(TopologicalPath::fromNode(syntaxNode));
}

}  // namespace Korvo
