#pragma once
// The index of every member symbol reachable from the roots of one analysis
// run: for each symbol its declaration, the one path that gives it a value and
// its annotations. Built once by fromRootNodes, then only read.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "korvo.error/NoteBudget.h"
#include "korvo.analysis/SymbolTreeNode.h"
#include "korvo.analysis/TypeSubtrees.h"
#include "korvo.utils/InsertionOrderedMap.h"
#include "korvo.utils/SharedBlockStore.h"
#include "korvo.nodes/Token.h"

namespace Korvo {

class Node;
class Type;
class MemberAccess;
class ErrorReporter;
class TopologicalPath;
class PathNode;
class VarAssignment;

class SymbolTree : public std::enable_shared_from_this<SymbolTree> {
public:
    using PathPtr = std::shared_ptr<TopologicalPath>;
    using Paths = std::vector<PathPtr>;

    explicit SymbolTree(std::shared_ptr<ErrorReporter> reporter);
    ~SymbolTree();
    SymbolTree(const SymbolTree&) = delete;
    SymbolTree& operator=(const SymbolTree&) = delete;

    // Grows one subtree per root, in the order of the list; a root listed
    // twice keeps the node of its first occurrence.
    static std::shared_ptr<SymbolTree> fromRootNodes(const std::vector<std::shared_ptr<Node>>& roots,
                                                     std::shared_ptr<ErrorReporter> reporter);

    std::shared_ptr<SymbolTreeNode> followPath(const PathPtr& path) const;

    // The nodes that path elements lead to, kept by a caller that follows
    // many paths: paths share their leading elements, and each shared
    // element is then followed once.
    using Reached = Internal::InsertionOrderedMap<const PathNode*, SymbolTreeNode*>;
    // followPath, reading and extending what was reached before.
    SymbolTreeNode* followPath(const PathPtr& path, Reached& reached) const;
    // Gives every path the outer types of lookupTypesFromPath
    // (TopologicalPath::setOuterTypes), reading each shared element once.
    void assignOuterTypes(const Paths& paths) const;

    std::shared_ptr<Type> lookupTypeFromPath(const PathPtr& path) const;
    std::shared_ptr<Type> lookupTypeFromPathUntil(const PathPtr& path, std::size_t n) const;
    std::vector<std::shared_ptr<Type>> lookupTypesFromPath(const PathPtr& path) const;
    std::shared_ptr<Type> lookupTypeFromIdentifier(const PathPtr& path, const Token& token) const;
    std::shared_ptr<Type> lookupTypeFromMemberAccess(const PathPtr& path,
                                                     const std::shared_ptr<MemberAccess>& memberAccess,
                                                     std::size_t start) const;

    Paths lookupMaximalValuedPaths() const;
    Paths lookupMaximalValuedPathsFromPath(const PathPtr& path) const;

    // The node of the root registered for the syntax node, or null; for a
    // top-level variable, the node of its own path.
    SymbolTreeNode* rootNodeOf(const std::shared_ptr<Node>& root) const;

    Paths lookupAnnotations() const;
    Paths lookupEmptyTypes() const;

    // Reports 30003 for every declaration left without a value.
    void invalidatePathsAndReportErrors() const;

    const std::shared_ptr<ErrorReporter>& getErrorReporter() const { return reporter; }

    // A new node, owned by the tree until the tree goes.
    SymbolTreeNode* newNode();
    // The number of nodes made: every node's number is below it.
    std::size_t getNodeCount() const { return nodeCount; }
    // The root nodes by their syntax nodes, in the order they were grown.
    using Roots = Internal::InsertionOrderedMap<std::shared_ptr<Node>, SymbolTreeNode*>;
    const Roots& getRoots() const { return roots; }
    // The node as a shared pointer that keeps its tree.
    std::shared_ptr<SymbolTreeNode> share(SymbolTreeNode* node) const;
    // The child that each member's target reached in a phase's members pass
    // over a member list, in order, so that its types pass over the same
    // list takes them instead of walking each target again. Each
    // pair of passes keeps its entries above those of the passes around it
    // and drops them when done.
    using ReachedTargets = std::vector<std::pair<const VarAssignment*, SymbolTreeNode*>>;
    ReachedTargets& reachedTargets() { return targets; }
    // The subtrees grown once per type and copied for later members of it.
    TypeSubtrees& typeSubtrees() { return subtrees; }
    // The room that the copies' rebased paths share (TopologicalPath::Rebasing).
    const std::shared_ptr<Internal::SharedBlockStore>& pathStore();
    // A copy of the name that lives as long as the tree, for the keys of its
    // nodes' children; it takes room from the path store, which the tree holds.
    std::string_view keepName(std::string_view name);
    // Whether nothing was reported since the growth began: copies stand for
    // growths only then, as a diagnostic may change what a growth makes.
    bool quiet() const;
    // A number not given before, for the scope of one model's assignments.
    std::uint64_t newScope() { return ++scopes; }

    // How deep symbols lie at most below a root. A member whose target
    // would lie deeper is left out of the tree, and reported once (30011)
    // at the segment that passes the limit; so every walk of the tree, and
    // of the object trees evaluated from it, stays this deep.
    static constexpr std::size_t kMaxDepth = 2048;
    // True the first time the member is left out at the limit.
    bool firstCutAt(const VarAssignment& member) { return cutMembers.insert(&member).second; }
    // The searches for the notes of the tree's errors.
    NoteBudget& noteSearches() { return searches; }

private:
    SymbolTreeNode* rootNodeFor(const PathPtr& path) const;
    std::shared_ptr<Type> lookupTypeWalking(const PathPtr& path, std::size_t n) const;

    Roots roots;
    std::shared_ptr<ErrorReporter> reporter;
    NoteBudget searches;
    // The nodes, made in blocks that never move once reserved: a tree
    // takes a few large allocations instead of one per symbol.
    std::vector<std::vector<SymbolTreeNode>> blocks;
    std::size_t nodeCount = 0;
    std::uint64_t scopes = 0;
    std::unordered_set<const VarAssignment*> cutMembers;
    ReachedTargets targets;
    TypeSubtrees subtrees;
    // Made with the first copy; the paths in it keep it after the tree.
    std::shared_ptr<Internal::SharedBlockStore> paths;
    // The number of diagnostics reported before the growth.
    std::size_t reportedBefore = 0;
};

}  // namespace Korvo
