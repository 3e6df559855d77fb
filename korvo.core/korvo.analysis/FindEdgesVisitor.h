#pragma once
// Finds the ordering constraints between the valued paths of a symbol tree:
// a path comes after every valued path its value reads (value edges) and
// after every valued path above it in the tree (containment edges). What a
// value reads is kept as the symbol-tree node it names, whose valued paths
// lie side by side in the valued order (DependencyGraph). Where each path
// and its value's object stand in the tree is read from one walk of it
// (ValuedPathIndex), not by following each path.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "korvo.analysis/DependencyGraph.h"
#include "korvo.analysis/SymbolTree.h"
#include "korvo.analysis/ValuedPathIndex.h"
#include "korvo.nodes/NodeVisitor.h"

namespace Korvo {

class Document;
class SymbolTreeNode;
class TopologicalPath;

class FindEdgesVisitor : private NodeVisitor {
public:
    // `paths` are the tree's valued paths, in the tree's order.
    FindEdgesVisitor(std::shared_ptr<SymbolTree> tree, std::vector<std::shared_ptr<TopologicalPath>> paths);
    // The same for the tree's valued paths as the index found them; the
    // index outlives the visitor.
    FindEdgesVisitor(std::shared_ptr<SymbolTree> tree, const ValuedPathIndex& index);

    // Records the valued paths the path's value reads. Paths are taken in
    // the valued order, this before findEdgesType2 for each.
    void findEdgesType1(const std::shared_ptr<TopologicalPath>& path);
    // Records the valued paths below the path.
    void findEdgesType2(const std::shared_ptr<TopologicalPath>& path);

    // The constraints found, handed over.
    DependencyGraph takeGraph() { return std::move(dependencies); }

private:
    void visitConstant(const ConstantPtr& constant) override;
    void visitCall(const CallPtr& call) override;
    void visitMemberAccess(const MemberAccessPtr& access) override;
    void visitArray(const ArrayPtr& array) override;
    void visitUnary(const UnaryPtr& unary) override;
    void visitBinaryOp(const BinaryOpPtr& op) override;
    void visitIndexing(const IndexingPtr& indexing) override;

    // The current path reads every valued path at and below the node.
    void addReads(const SymbolTreeNode* node);
    DependencyGraph::Span spanOf(const SymbolTreeNode* node) const { return index->spanOf(node); }
    // The position of the path among the valued paths, or none. Paths are
    // asked for in their order, so the next one is tried first.
    std::optional<std::size_t> positionOf(const TopologicalPath* path);
    // Visits the expression and the operands its visits ask for, in the order
    // of a recursive walk but from a work list, so that no expression,
    // however long, nests calls.
    void walk(const std::shared_ptr<Expression>& expression);
    // Asks for a visit of the operand after the current one's.
    void dispatch(const std::shared_ptr<Expression>& expression);

    std::shared_ptr<SymbolTree> tree;
    std::optional<ValuedPathIndex> ownIndex;
    const ValuedPathIndex* index;
    DependencyGraph dependencies;
    // Made when a path is asked for out of order.
    std::unordered_map<const TopologicalPath*, std::size_t> positions;
    std::size_t expected = 0;
    std::shared_ptr<Document> document;
    std::size_t current = 0;
    // The symbol-tree node of the object the current path's value is
    // written in, or null where the tree has none.
    SymbolTreeNode* thisNode = nullptr;
    std::vector<std::shared_ptr<Expression>> requested;
    // The work list of walk, kept for its room.
    std::vector<std::shared_ptr<Expression>> pending;
    // The segments of the member access visited, kept for their room.
    std::vector<std::string> segments;
    // The symbol-tree nodes reached by the paths followed so far.
    SymbolTree::Reached reached;
};

}  // namespace Korvo
