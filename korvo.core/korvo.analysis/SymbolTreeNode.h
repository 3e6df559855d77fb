#pragma once
// One symbol of the symbol tree: the declaration that types it, the path that
// gives it its value, its annotation paths and its member symbols. Also holds
// the two-phase growth of a root's subtree.

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "korvo.utils/InsertionOrderedMap.h"

namespace Korvo {

class Node;
class Type;
class ModelDeclaration;
class VarAssignment;
class Annotation;
class MemberAccess;
class ErrorReporter;
class TopologicalPath;
class SymbolTree;

class SymbolTreeNode : public std::enable_shared_from_this<SymbolTreeNode> {
public:
    using PathPtr = std::shared_ptr<TopologicalPath>;
    using Paths = std::vector<PathPtr>;
    using Members = std::vector<std::shared_ptr<VarAssignment>>;
    // The models open on the current descent, each with the length of the
    // working path that ends at it, in the order they were opened.
    struct OpenModel {
        std::size_t length;
        const Node* model;
    };
    using OpenPaths = std::vector<OpenModel>;
    using AssignedNodes = std::unordered_set<std::shared_ptr<SymbolTreeNode>>;

    SymbolTreeNode(std::weak_ptr<SymbolTree> tree, std::shared_ptr<ErrorReporter> reporter);
    ~SymbolTreeNode();

    static std::shared_ptr<SymbolTreeNode> create(std::weak_ptr<SymbolTree> tree,
                                                  std::shared_ptr<ErrorReporter> reporter);

    // Walks.
    std::shared_ptr<SymbolTreeNode> followPath(const PathPtr& path, std::size_t n);
    std::shared_ptr<SymbolTreeNode> followMemberAccess(const std::shared_ptr<MemberAccess>& memberAccess,
                                                       std::size_t start);
    std::vector<std::shared_ptr<Type>> followOuterTypes(const PathPtr& path, std::size_t n);

    // Collections; each appends to the list.
    void collectAnnotations(Paths& list);
    void collectMaximalValuedPaths(Paths& list);
    void collectMaximalValuedPathsForMemberAccess(const std::shared_ptr<MemberAccess>& memberAccess,
                                                  Paths& list, std::size_t start);
    void collectEmptyPaths(Paths& list, const PathPtr& path);

    void insertValuedPathAndReportDuplicates(const PathPtr& path);
    void invalidatePathsAndReportErrors(const PathPtr& path);

    // The growth descends along one working path, which each step extends
    // and gives back as it found it; a path that is kept is a copy of it.
    // First phase of the growth: nodes, declarations, annotations, cycles.
    void grow_outer_types(const PathPtr& path, const std::shared_ptr<ModelDeclaration>& stopModel,
                          OpenPaths& openModelPaths);
    void grow_outer_types_from_members(const PathPtr& path,
                                       const std::vector<std::shared_ptr<Annotation>>& annotations,
                                       const Members& members);
    void grow_outer_types_from_types(const PathPtr& path, const Members& members, OpenPaths& openModelPaths);

    // Second phase: valued paths and double assignments.
    void grow_max_paths(const PathPtr& path, const std::shared_ptr<ModelDeclaration>& stopModel,
                        OpenPaths& openModelPaths);
    void grow_max_paths_from_members(const PathPtr& path, const Members& members, AssignedNodes& assignedNodes);
    void grow_max_paths_from_types(const PathPtr& path, const Members& members, OpenPaths& openModelPaths);

    std::shared_ptr<SymbolTreeNode> getChild(const std::string& name) const;
    const Internal::InsertionOrderedMap<std::string, std::shared_ptr<SymbolTreeNode>>& getChildren() const {
        return children;
    }
    const std::shared_ptr<VarAssignment>& getDeclaration() const { return declaration; }
    const PathPtr& getValuedPath() const { return valuedPath; }
    PathPtr getAnnotationPath(const std::string& identifier) const { return annotationPaths.find(identifier); }

private:
    const std::shared_ptr<SymbolTreeNode>* childRef(const std::string& name) const;
    const std::shared_ptr<SymbolTreeNode>& childOrCreate(const std::string& name);
    // The node a walk ended at: the last child passed, or this node.
    std::shared_ptr<SymbolTreeNode> reached(const std::shared_ptr<SymbolTreeNode>* last);
    // The node reached by a member's target; creates missing children when asked.
    std::shared_ptr<SymbolTreeNode> walkTarget(const std::shared_ptr<VarAssignment>& member, bool create,
                                               bool* covered);
    // The branch the first phase grew for a member at path; logs its absence.
    std::shared_ptr<SymbolTreeNode> existingBranch(const PathPtr& path, const std::shared_ptr<VarAssignment>& member,
                                                   bool* covered);
    void reportCycle(const std::shared_ptr<ModelDeclaration>& model, const TopologicalPath& path,
                     const OpenPaths& openModelPaths);
    static std::shared_ptr<ModelDeclaration> stopModelFor(const std::shared_ptr<VarAssignment>& member);

    std::shared_ptr<ErrorReporter> reporter;
    std::weak_ptr<SymbolTree> tree;
    std::shared_ptr<VarAssignment> declaration;
    PathPtr valuedPath;
    Internal::InsertionOrderedMap<std::string, std::shared_ptr<SymbolTreeNode>> children;
    Internal::InsertionOrderedMap<std::string, PathPtr> annotationPaths;
};

}  // namespace Korvo
