#pragma once
// One symbol of the symbol tree: the declaration that types it, the path that
// gives it its value, its annotation paths and its member symbols. Also holds
// the two-phase growth of a root's subtree.

#include <cstddef>
#include <memory>
#include <string>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "korvo.analysis/TopologicalPath.h"
#include "korvo.analysis/TypeSubtrees.h"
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
class WorkingPath;

class SymbolTreeNode {
public:
    using PathPtr = std::shared_ptr<TopologicalPath>;
    using Paths = std::vector<PathPtr>;
    using Members = std::vector<std::shared_ptr<VarAssignment>>;
    // The names view text the tree keeps (SymbolTree::keepName), so that a
    // copied subtree takes its source's names without copying their text,
    // and letting a node go frees no name.
    using Children = Internal::InsertionOrderedMap<std::string_view, SymbolTreeNode*>;
    // The models open on the current descent, each with the length of the
    // working path that ends at it, in the order they were opened; a model
    // met again while open closes a cycle. A descent holds a few models,
    // searched in order; a deep one is indexed by a count per model.
    class OpenPaths {
    public:
        struct OpenModel {
            std::size_t length;
            const Node* model;
        };
        void open(std::size_t length, const Node* model);
        // Closes the model opened last.
        void close();
        bool contains(const Node* model) const;
        std::vector<OpenModel>::const_iterator begin() const { return models.begin(); }
        std::vector<OpenModel>::const_iterator end() const { return models.end(); }
        bool empty() const { return models.empty(); }
        void clear();

    private:
        static constexpr std::size_t kScanned = 16;
        std::vector<OpenModel> models;
        // Filled while more than kScanned models are open.
        std::unordered_map<const Node*, std::size_t> counts;
    };
    // Whether a model is empty, by model, as judged once in one walk of the
    // tree (ModelDeclaration::EmptyJudgements).
    using EmptyModels = std::unordered_map<const ModelDeclaration*, std::uint8_t>;

    // Nodes are made by their tree (SymbolTree::newNode), which owns them,
    // numbers them in the order they are made and reports through its reporter.
    SymbolTreeNode(SymbolTree& tree, std::uint32_t number);
    ~SymbolTreeNode();
    SymbolTreeNode(SymbolTreeNode&&) noexcept;
    SymbolTreeNode& operator=(SymbolTreeNode&&) = delete;

    // Walks.
    std::shared_ptr<SymbolTreeNode> followPath(const PathPtr& path, std::size_t n);
    std::shared_ptr<SymbolTreeNode> followMemberAccess(const std::shared_ptr<MemberAccess>& memberAccess,
                                                       std::size_t start);
    std::vector<std::shared_ptr<Type>> followOuterTypes(const PathPtr& path, std::size_t n);
    // The node reached by the segments of a flat member access from `start`
    // on, passing "this"; null where a segment is not a child.
    SymbolTreeNode* followSegments(const std::vector<std::string>& segments, std::size_t start);

    // Collections; each appends to the list.
    void collectAnnotations(Paths& list);
    void collectMaximalValuedPaths(Paths& list);
    void collectEmptyPaths(Paths& list, WorkingPath& path, EmptyModels& emptyModels);

    void insertValuedPathAndReportDuplicates(const PathPtr& path);
    void invalidatePathsAndReportErrors(WorkingPath& path, EmptyModels& emptyModels);

    // The growth descends along one working path, which each step extends
    // and gives back as it found it; a path that is kept is a copy of it.
    // The lengths of open models are the working path's.
    // First phase of the growth: nodes, declarations, annotations, cycles.
    void grow_outer_types(WorkingPath& path, const std::shared_ptr<ModelDeclaration>& stopModel,
                          OpenPaths& openModelPaths);
    // A member list is a model's members (its assignments take part) or an assignment's members.
    template <typename MemberList>
    void grow_outer_types_from_members(WorkingPath& path,
                                       const std::vector<std::shared_ptr<Annotation>>& annotations,
                                       const MemberList& members);
    // Takes the child each member's target reached from the record the
    // members pass left (SymbolTree::reachedTargets), from position `next` on.
    template <typename MemberList>
    void grow_outer_types_from_types(WorkingPath& path, const MemberList& members, OpenPaths& openModelPaths,
                                     std::size_t& next);

    // Second phase: valued paths and double assignments.
    void grow_max_paths(WorkingPath& path, const std::shared_ptr<ModelDeclaration>& stopModel,
                        OpenPaths& openModelPaths);
    // Assignments in one model's scope are told apart by `scope`, a number
    // that the tree gives each scope once.
    template <typename MemberList>
    void grow_max_paths_from_members(WorkingPath& path, const MemberList& members, std::uint64_t scope);
    // Takes the children from the record as grow_outer_types_from_types does.
    template <typename MemberList>
    void grow_max_paths_from_types(WorkingPath& path, const MemberList& members, OpenPaths& openModelPaths,
                                   std::size_t& next);

    // Each phase's step into the model type of a member, at the node of the
    // member: a copy of the type's subtree where one stands for it
    // (TypeSubtrees), else a growth.
    void grow_outer_types_of_type(WorkingPath& path, const std::shared_ptr<ModelDeclaration>& type,
                                  const std::shared_ptr<ModelDeclaration>& stopModel, OpenPaths& openModelPaths);
    void grow_max_paths_of_type(WorkingPath& path, const std::shared_ptr<ModelDeclaration>& stopModel,
                                OpenPaths& openModelPaths);

    // One phase's step into a model and its bases up to stopModel, one
    // after another: each is open while growMembers grows its own members
    // and those of the bases after it grow. A model met while open ends the
    // chain, reported as a cycle when asked.
    template <typename GrowMembers>
    void growModel(WorkingPath& path, std::shared_ptr<ModelDeclaration> model,
                   const std::shared_ptr<ModelDeclaration>& stopModel, OpenPaths& openModelPaths, bool reportCycles,
                   GrowMembers growMembers);

    // The named child; the shared pointer keeps the whole tree.
    std::shared_ptr<SymbolTreeNode> getChild(const std::string& name) const;
    // The named child, or null; the tree keeps it.
    SymbolTreeNode* childNamed(std::string_view name) const;
    const Children& getChildren() const { return children; }
    const std::shared_ptr<VarAssignment>& getDeclaration() const { return declaration; }
    const PathPtr& getValuedPath() const { return valuedPath; }
    // 0 for the tree's first node, one more for each node made after it.
    std::uint32_t getNumber() const { return number; }
    PathPtr getAnnotationPath(const std::string& identifier) const {
        return annotationPaths ? annotationPaths->find(identifier) : nullptr;
    }
    using AnnotationPaths = Internal::InsertionOrderedMap<std::string, PathPtr>;
    // The annotation paths in the order they were added; null when none.
    const AnnotationPaths* getAnnotationPaths() const { return annotationPaths.get(); }

private:

    SymbolTreeNode* childOrCreate(std::string_view name);
    // childOrCreate by a name the tree keeps already (a child's name in it).
    SymbolTreeNode* childOrCreateKept(std::string_view keptName);
    // childNamed, tried first at a position: children copied from a
    // source's stand where the source's do, and are found without hashing.
    SymbolTreeNode* childNamedAt(std::size_t position, std::string_view name) const;
    // The node a walk ended at, shared with its tree: the last child passed, or this node.
    std::shared_ptr<SymbolTreeNode> reached(SymbolTreeNode* last);
    // The node reached by a member's target; creates missing children when asked.
    SymbolTreeNode* walkTarget(const VarAssignment& member, bool create, bool* covered);
    // The branch the first phase grew for a member at path; logs its absence.
    SymbolTreeNode* existingBranch(WorkingPath& path, const std::shared_ptr<VarAssignment>& member, bool* covered);
    // Whether the member's target, at path, would lie deeper than the tree
    // grows (SymbolTree::kMaxDepth); the first phase reports it once.
    bool beyondDepth(const WorkingPath& path, const VarAssignment& member, bool report);
    void reportCycle(const std::shared_ptr<ModelDeclaration>& model, const TopologicalPath& path,
                     const OpenPaths& openModelPaths);
    ErrorReporter& reporter() const;
    // Copies below this node the symbols, declarations and annotation paths
    // below the source; rebases the paths onto this node's (rebase is null
    // only where the source holds no annotation path).
    void copyOuterTypes(const SymbolTreeNode& source, TopologicalPath::Rebasing* rebase);
    // copyOuterTypes onto a node that holds only bare children
    // (onlyBareChildren): those keep their places.
    void mergeOuterTypes(const SymbolTreeNode& source, TopologicalPath::Rebasing* rebase);
    // Rebased copies of the source's annotation paths, when it has any.
    void copyAnnotationPaths(const SymbolTreeNode& source, TopologicalPath::Rebasing* rebase);
    // Whether every child is a bare target: nothing below, declared, annotated or valued.
    bool onlyBareChildren() const;
    // Whether the children are the source's by name, declared alike, and
    // each is valued or has the source's subtree below it, unvalued, and
    // a value from the source's type when the source has one (its paths
    // begin with sourcePath).
    bool alikeBesideOwnValues(const SymbolTreeNode& source, const TopologicalPath& sourcePath) const;
    // Copies the source's valued paths onto the children that have none, and below them.
    void copyValuedPathsBesideOwn(const SymbolTreeNode& source, TopologicalPath::Rebasing& rebase);
    // Copies the valued paths of the source's subtree onto this node's, which is alike.
    void copyValuedPaths(const SymbolTreeNode& source, TopologicalPath::Rebasing& rebase);
    // What the subtree below the node holds.
    TypeSubtrees::Signature signature() const;
    // Whether the source of a phase (outer: the first) holds what it held
    // when offered; counted again only after a change below a source.
    bool sourceUnchanged(const TypeSubtrees::Source& source, bool outer) const;
    // Marks the node and those below it as in the subtree of a source of
    // the phase, so that a change to any of them is seen (changing).
    void markSource(bool outer);
    // Called before the node changes: its symbol, declaration, annotation
    // paths, valued path, children or depth cut.
    void changing();
    // A node made below this one; it lies in the sources this one lies in.
    SymbolTreeNode* newChild();
    // Whether the subtree below the node has the source's symbols and
    // declarations, in its order, and no valued path yet.
    bool alikeAndUnvalued(const SymbolTreeNode& source) const;
    static std::shared_ptr<ModelDeclaration> stopModelFor(const std::shared_ptr<VarAssignment>& member);

    SymbolTree* tree;
    std::uint32_t number;
    std::shared_ptr<VarAssignment> declaration;
    PathPtr valuedPath;
    Children children;
    // Most symbols have no annotations: the map is made for the first.
    std::unique_ptr<AnnotationPaths> annotationPaths;
    // The scope of grow_max_paths_from_members in which the symbol was last assigned.
    std::uint64_t assignedInScope = 0;
    // Set when members below the symbol were left out at the depth limit:
    // the symbol is not reported as left without a value.
    bool cutAtDepth = false;
    // Set while the node lies in the subtree of a source of the first or
    // of the second phase (TypeSubtrees); never cleared, which at worst
    // costs a count.
    bool inOuterSource = false;
    bool inValuedSource = false;
};

}  // namespace Korvo
