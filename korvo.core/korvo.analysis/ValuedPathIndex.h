#pragma once
// The valued paths of a symbol tree in the tree's order, found in one walk
// that also keeps what the dependency ordering asks of each path: the node
// that holds it, the node of the object its value is written in, and for
// every node the run of valued paths at and below it (a span). A path from
// a model root reaches its node by its symbols, one child per symbol, so
// the walk answers what following the path would; a path from a variable
// root is left to be followed.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "korvo.analysis/DependencyGraph.h"

namespace Korvo {

class ConstModelAssignments;
class SymbolTree;
class SymbolTreeNode;
class TopologicalPath;

class ValuedPathIndex {
public:
    using PathPtr = std::shared_ptr<TopologicalPath>;
    using Paths = std::vector<PathPtr>;

    explicit ValuedPathIndex(const SymbolTree& tree);
    // What the sort asks of the tree besides, in the same walk: each walked
    // path gets the outer types of its elements, the type of the
    // declaration of each node it passes (TopologicalPath::setOuterTypes, as
    // SymbolTree::lookupTypesFromPath finds them; the paths not walked are
    // left to SymbolTree::assignOuterTypes), and the empty-type paths and
    // the annotation paths are gathered, as SymbolTree::lookupEmptyTypes and
    // lookupAnnotations give them. Each valued path is also checked for
    // assignments into const models as the walk finds it, while its
    // elements are at hand.
    struct ForSort {};
    ValuedPathIndex(const SymbolTree& tree, ForSort, ConstModelAssignments& constAssignments);

    // As SymbolTree::lookupMaximalValuedPaths gives them.
    const Paths& paths() const { return valued; }
    // Whether the path at `index` comes from a model root, so that the
    // nodes below are the ones following it gives.
    bool walked(std::size_t index) const { return entries[index].holder != nullptr; }
    // The node that holds the path at `index`; null where not walked.
    SymbolTreeNode* holder(std::size_t index) const { return entries[index].holder; }
    // The node that the path's first thisPathLength() elements lead to:
    // the object its value is written in. Null where not walked, or where
    // the path has no such object.
    SymbolTreeNode* thisNode(std::size_t index) const { return entries[index].thisNode; }
    // The valued paths at and below the node, as positions in paths().
    DependencyGraph::Span spanOf(const SymbolTreeNode* node) const;
    // spanOf(holder(index)) for a walked path, read without the node.
    DependencyGraph::Span holderSpan(std::size_t index) const { return {index, entries[index].below}; }

    // The paths not walked, in order.
    Paths unwalked() const;
    // Gathered by a walk for the sort only; empty otherwise.
    const Paths& emptyTypes() const { return empty; }
    const Paths& annotations() const { return annotated; }
    // The empty-type paths whose outer types the walk did not give, in order:
    // those whose symbols are not the names of the nodes the walk stood on.
    const Paths& emptyTypesUnwalked() const { return emptyUnwalked; }

private:
    struct Entry {
        SymbolTreeNode* holder = nullptr;
        SymbolTreeNode* thisNode = nullptr;
        // The end of the holder's span.
        std::size_t below = 0;
    };
    struct NodeSpan {
        std::uint32_t first = 0;
        std::uint32_t last = 0;
    };
    // Calls enter(node, name, depth, the root's syntax node) and leave(node) for
    // every node, depth first, the roots and each node's children in their
    // order: the order of SymbolTree::lookupMaximalValuedPaths.
    template <typename Enter, typename Leave>
    void walk(Enter enter, Leave leave) const;
    // For the sort where constAssignments is given.
    void build(ConstModelAssignments* constAssignments);

    const SymbolTree& tree;
    Paths valued;
    Paths empty;
    Paths emptyUnwalked;
    Paths annotated;
    std::vector<Entry> entries;
    // Per node number: the first position of its span and its end, side by
    // side, as they are read together.
    std::vector<NodeSpan> spans;
};

}  // namespace Korvo
