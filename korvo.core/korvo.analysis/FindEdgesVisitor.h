#pragma once
// Finds the ordering constraints between the valued paths of a symbol tree:
// a path comes after every valued path its value reads (value edges) and
// after every valued path above it in the tree (containment edges).

#include <memory>
#include <vector>

#include "korvo.analysis/SymbolTree.h"
#include "korvo.nodes/NodeVisitor.h"

namespace Korvo {

class Document;
class SymbolTreeNode;
class TopologicalPath;

class FindEdgesVisitor : private NodeVisitor {
public:
    FindEdgesVisitor(std::shared_ptr<SymbolTree> tree, std::vector<std::shared_ptr<TopologicalPath>> paths);

    // Adds the current path to the edges of every valued path its value reads.
    void findEdgesType1(const std::shared_ptr<TopologicalPath>& path);
    // Adds every valued path below the path to the path's edges.
    void findEdgesType2(const std::shared_ptr<TopologicalPath>& path);

private:
    void visitConstant(const ConstantPtr& constant) override;
    void visitCall(const CallPtr& call) override;
    void visitMemberAccess(const MemberAccessPtr& access) override;
    void visitArray(const ArrayPtr& array) override;
    void visitUnary(const UnaryPtr& unary) override;
    void visitBinaryOp(const BinaryOpPtr& op) override;
    void visitIndexing(const IndexingPtr& indexing) override;

    void addValueEdges(const std::vector<std::shared_ptr<TopologicalPath>>& sources);
    // The valued paths below the named member of thisPath's node.
    const std::vector<std::shared_ptr<TopologicalPath>>& valuedPathsBelowThis(const std::string& name);
    // Visits the expression and the operands its visits ask for, in the order
    // of a recursive walk but from a work list, so that no expression,
    // however long, nests calls.
    void walk(const std::shared_ptr<Expression>& expression);
    // Asks for a visit of the operand after the current one's.
    void dispatch(const std::shared_ptr<Expression>& expression);

    std::shared_ptr<SymbolTree> tree;
    std::vector<std::shared_ptr<TopologicalPath>> paths;
    std::shared_ptr<Document> document;
    std::shared_ptr<TopologicalPath> currentPath;
    std::shared_ptr<TopologicalPath> thisPath;
    // The symbol-tree node of thisPath, or null where the tree has none.
    SymbolTreeNode* thisNode = nullptr;
    std::vector<std::shared_ptr<Expression>> requested;
    // The work list of walk and the paths a value reads, kept for their room.
    std::vector<std::shared_ptr<Expression>> pending;
    std::vector<std::shared_ptr<TopologicalPath>> sources;
    // The symbol-tree nodes reached by the paths followed so far.
    SymbolTree::Reached reached;
    // The valued paths below the path of findEdgesType2, kept for their room.
    SymbolTree::Paths belowPath;
};

}  // namespace Korvo
