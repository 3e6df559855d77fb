#pragma once
// The ordering constraints between the valued paths of a model, and the
// order they give. The valued paths at and below one symbol-tree node lie
// side by side in the valued order (a span), and every constraint is kept
// by its span: a path reads every path of a span (value edges from each of
// them to it), and a path comes after every path whose span holds it
// (containment edges). A value that reads an object of many paths thus
// costs one entry, not one edge per path, and the ordering works through
// spans as they complete: its cost grows with the number of paths and
// entries, and the order is the one the edges, path by path, would give.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "korvo.utils/InsertionOrderedMap.h"

namespace Korvo {

class TopologicalPath;

class DependencyGraph {
public:
    using PathPtr = std::shared_ptr<TopologicalPath>;
    using Paths = std::vector<PathPtr>;

    // [first, last) of the valued order.
    struct Span {
        std::size_t first = 0;
        std::size_t last = 0;
        bool empty() const { return first >= last; }
        bool holds(std::size_t index) const { return first <= index && index < last; }
    };

    explicit DependencyGraph(Paths valued);
    // Over paths kept elsewhere, which outlive the graph: the sort orders
    // the paths its index holds without a copy of each path's owner.
    struct Borrowed {};
    DependencyGraph(const Paths& valued, Borrowed);
    DependencyGraph(DependencyGraph&& other) noexcept;
    DependencyGraph& operator=(DependencyGraph&&) = delete;
    DependencyGraph(const DependencyGraph&) = delete;
    DependencyGraph& operator=(const DependencyGraph&) = delete;

    const Paths& valued() const { return *paths; }

    // The value of the path at `reader` reads every path of the span. The
    // reads of one path are added together, before those of the next. Two
    // spans are nested or apart, as symbol-tree subtrees are.
    void addReads(std::size_t reader, Span span);
    // The paths of the span after `outer` lie below the path at `outer`,
    // which begins the span.
    void addBelow(std::size_t outer, Span span);

    // The valued paths in dependency order, without those left on a cycle
    // or behind one. The ordering is Kahn's with a stack, the ready paths
    // pushed in the valued order and the paths one path releases in the
    // order their edges were found: for each path in the valued order first
    // the edges of its value, then those to the paths below it.
    Paths order();

    // The paths ordered after the one at `index`, in the order their edges
    // were found.
    Paths edgesFrom(std::size_t index) const;

private:
    struct Key;
    // The order of the edge from `from` to `to` among the edges of `from`.
    Key keyOf(std::size_t from, std::size_t to) const;
    // Spans as a forest: each span's parent, the innermost span of each
    // path, and the paths and spans each span waits for.
    void nestSpans();
    // Every path with nothing below it and reading nothing yet.
    void reset();

    // The paths the graph owns, empty where it borrows them.
    Paths owned;
    const Paths* paths;
    // Per path: the end of its containment span (its own index + 1 when
    // nothing lies below it), and the number of spans it reads.
    std::vector<std::size_t> belowEnd;
    std::vector<std::size_t> spansRead;

    std::vector<Span> spans;
    // Span ids by the span's bounds, both positions in the valued order,
    // side by side in one word; a flat table, as a large model reads many
    // spans and a tree of them is slow to search.
    static std::uint64_t spanKey(Span span) { return (std::uint64_t{span.first} << 32) | span.last; }
    Internal::InsertionOrderedMap<std::uint64_t, std::size_t> spanIds;
    std::vector<std::vector<std::size_t>> readers;  // per span, in reading order
    std::vector<std::size_t> parentSpan;
    std::vector<std::size_t> innermostSpan;  // per path
    std::vector<std::size_t> awaited;        // per span: paths and spans inside, still to complete
};

}  // namespace Korvo
