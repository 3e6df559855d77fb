#pragma once
// The index of every member symbol reachable from the roots of one analysis
// run: for each symbol its declaration, the one path that gives it a value and
// its annotations. Built once by fromRootNodes, then only read.

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "korvo.utils/InsertionOrderedMap.h"
#include "korvo.nodes/Token.h"

namespace Korvo {

class Node;
class Type;
class MemberAccess;
class ErrorReporter;
class TopologicalPath;
class PathNode;
class SymbolTreeNode;

class SymbolTree : public std::enable_shared_from_this<SymbolTree> {
public:
    using PathPtr = std::shared_ptr<TopologicalPath>;
    using Paths = std::vector<PathPtr>;

    explicit SymbolTree(std::shared_ptr<ErrorReporter> reporter);

    // Grows one subtree per root, in the order of the list; a root listed
    // twice keeps the node of its first occurrence.
    static std::shared_ptr<SymbolTree> fromRootNodes(const std::vector<std::shared_ptr<Node>>& roots,
                                                     std::shared_ptr<ErrorReporter> reporter);

    std::shared_ptr<SymbolTreeNode> followPath(const PathPtr& path) const;

    // The nodes that path elements lead to, kept by a caller that follows
    // many paths: paths share their leading elements, and each shared
    // element is then followed once.
    using Reached = std::unordered_map<const PathNode*, SymbolTreeNode*>;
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
    Paths lookupMaximalValuedPathsFromFromIdentifier(const PathPtr& path, const Token& token) const;
    Paths lookupMaximalValuedPathsFromMemberAccess(const PathPtr& path,
                                                   const std::shared_ptr<MemberAccess>& memberAccess,
                                                   std::size_t start) const;

    // The valued paths in the subtree of the root registered for the syntax
    // node; for a top-level variable, its own path.
    Paths lookupMaximalValuedPathsFromRoot(const std::shared_ptr<Node>& root) const;

    Paths lookupAnnotations() const;
    Paths lookupEmptyTypes() const;

    // Reports 30003 for every declaration left without a value.
    void invalidatePathsAndReportErrors() const;

    std::shared_ptr<ErrorReporter> getErrorReporter() const { return reporter; }

private:
    std::shared_ptr<SymbolTreeNode> rootNodeFor(const PathPtr& path) const;
    std::shared_ptr<Type> lookupTypeWalking(const PathPtr& path, std::size_t n) const;

    Internal::InsertionOrderedMap<std::shared_ptr<Node>, std::shared_ptr<SymbolTreeNode>> roots;
    std::shared_ptr<ErrorReporter> reporter;
};

}  // namespace Korvo
