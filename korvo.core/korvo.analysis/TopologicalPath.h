#pragma once
// A path from a root (a model declaration or a top-level variable) through
// assignment target segments, model declarations and annotations, with the
// valid flag that the dependency ordering sets on it. Its edges and degree
// are its own: the ordering keeps its constraints in a DependencyGraph.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "korvo.analysis/PathNode.h"
#include "korvo.utils/InsertionOrderedMap.h"
#include "korvo.utils/SharedBlockStore.h"

namespace Korvo {

class Node;
class Type;
class Expression;

class TopologicalPath {
    struct Link;

public:
    using PathPtr = std::shared_ptr<TopologicalPath>;
    // Edges iterate in the order they were added, so that orderings built
    // from them are the same on every run.
    using Edges = std::vector<PathPtr>;

    // The elements of a path in order, read where the path keeps them.
    // Paths made from one another share the elements they have in common,
    // so that a tree of paths takes room in proportion to its own size; the
    // outer types of shared elements are therefore shared as well.
    class Elements {
    public:
        class const_iterator {
        public:
            explicit const_iterator(std::vector<const PathNode*>::const_iterator at) : at(at) {}
            const PathNode& operator*() const { return **at; }
            const PathNode* operator->() const { return *at; }
            const_iterator& operator++() {
                ++at;
                return *this;
            }
            bool operator==(const const_iterator& other) const { return at == other.at; }
            bool operator!=(const const_iterator& other) const { return at != other.at; }

        private:
            std::vector<const PathNode*>::const_iterator at;
        };

        Elements(std::vector<const PathNode*> items, std::shared_ptr<const Link> keep)
            : items(std::move(items)), keep(std::move(keep)) {}

        std::size_t size() const { return items.size(); }
        bool empty() const { return items.empty(); }
        const PathNode& operator[](std::size_t i) const { return *items[i]; }
        const PathNode& front() const { return *items.front(); }
        const PathNode& back() const { return *items.back(); }
        const_iterator begin() const { return const_iterator(items.begin()); }
        const_iterator end() const { return const_iterator(items.end()); }

    private:
        std::vector<const PathNode*> items;
        std::shared_ptr<const Link> keep;
    };

    TopologicalPath() = default;

    static PathPtr fromEmpty();
    static PathPtr fromNode(std::shared_ptr<Node> node);
    static PathPtr fromNodes(const std::vector<std::shared_ptr<Node>>& nodes);
    // The path's elements, then the node's; the source is unchanged.
    static PathPtr fromAppend(const PathPtr& path, std::shared_ptr<Node> node);
    // The first n elements; n == 0 copies the whole path.
    static PathPtr copy(const TopologicalPath& path, std::size_t n);
    // The first n elements; n == 0 gives an empty path.
    static PathPtr copyUntil(const TopologicalPath& path, std::size_t n);

    // The new links take room from `store` when one is given.
    void appendNode(std::shared_ptr<Node> node, const std::shared_ptr<Internal::SharedBlockStore>* store = nullptr);

    // Copies of paths that begin alike, each with its first `from` elements
    // replaced by the elements of `prefix`. The copies one rebasing makes
    // share the links they have in common, as their sources do.
    class Rebasing {
    public:
        // The copies take room from `store` when one is given, so that the
        // rebasings of one tree share it; else from a store of their own.
        Rebasing(const TopologicalPath& prefix, std::size_t from,
                 std::shared_ptr<Internal::SharedBlockStore> store = nullptr);
        PathPtr operator()(const TopologicalPath& source);

    private:
        static constexpr std::size_t kUsualLinks = 32;
        std::shared_ptr<Link> prefixTail;
        std::size_t from;
        // The copies of the source links held by more than one owner.
        Internal::InsertionOrderedMap<const Link*, std::shared_ptr<Link>> made;
        struct Pending {
            const Link* link;
            bool shared;
        };
        std::vector<Pending> pending;
        // The copies and their new links are made, and mostly let go,
        // together: they take room from one store, made with the first copy
        // when none was given.
        std::shared_ptr<Internal::SharedBlockStore> store;
    };
    // Removes every trailing element that belongs to the node of the last one.
    void pop();
    // Keeps the first n elements.
    void truncate(std::size_t n);

    // Gathers the elements in order: a walk over the whole path.
    Elements getPath() const;
    std::size_t length() const;
    bool hasElements() const { return tail != nullptr; }
    // The first, the last and the n-th element of a path that has them; the
    // n-th is found from the end, so elements near it are cheap to reach.
    const PathNode& first() const;
    const PathNode& last() const;
    const PathNode& at(std::size_t n) const;
    std::size_t symbolCount() const;
    // Whether the path begins with the very elements of the other, not alike ones.
    bool startsWith(const TopologicalPath& prefix) const;
    // The number of symbol elements among the first n.
    std::size_t symbolsWithin(std::size_t n) const;
    // Visits the elements from the last to the first, with their positions,
    // until visit answers false.
    template <typename Visit>
    void visitBackward(Visit&& visit) const {
        for (const Link* link = tail.get(); link; link = link->previous.get())
            if (!visit(static_cast<const PathNode&>(link->element), std::size_t{link->length} - 1))
                return;
    }
    // As visitBackward, over the symbol elements only: a run of model
    // elements between two symbols is passed in one step.
    template <typename Visit>
    void visitSymbolsBackward(Visit&& visit) const {
        for (const Link* link = tail ? tail->symbolLink : nullptr; link;
             link = link->previous ? link->previous->symbolLink : nullptr)
            if (!visit(static_cast<const PathNode&>(link->element), std::size_t{link->length} - 1))
                return;
    }
    std::size_t getSymbolCount() const { return symbolCount(); }

    // The paths to be ordered after this one, in the order they were added.
    // Edges are held weakly, so that paths on a dependency cycle are still
    // freed; the paths they name are owned by the symbol tree and the sort.
    Edges getEdges() const;
    // Adding a path that is already an edge changes nothing.
    void addEdge(const PathPtr& other);

    long getDegree() const { return degree; }
    void updateDegree(long change) { degree += change; }

    bool isValid() const { return valid; }
    void setValid(bool value) { valid = value; }

    // Queries on a finished path.
    std::shared_ptr<Expression> getValue() const;
    std::shared_ptr<Type> getType() const;
    std::string getRoot() const;
    bool isDefault() const;
    bool isEmpty() const;
    bool detectLoop() const;
    // The path of the object that owns the last symbol ("this" for its value).
    PathPtr calculateThisPath() const;
    // The number of leading elements calculateThisPath keeps.
    std::size_t thisPathLength() const;

    // The longest run of leading elements that every path of the set shares,
    // taken from the first path in the set's order.
    static PathPtr commonPrefix(std::unordered_set<PathPtr>& paths);
    static PathPtr commonPrefix(const std::vector<PathPtr>& paths);

    static bool compare(const TopologicalPath& a, const TopologicalPath& b);
    static bool compareSymbols(const TopologicalPath& a, const TopologicalPath& b);
    // True when this path's symbols are a prefix of the other's, from the same root.
    bool compareSymbols(const TopologicalPath& other) const;

    std::string symbolAt(std::size_t n) const;
    std::string toString() const;
    std::string toSymbolString() const;
    void setOuterTypes(const std::vector<std::shared_ptr<Type>>& types);
    // Gives the last types.size() symbol elements their outer types, in order.
    void setTrailingOuterTypes(const std::vector<std::shared_ptr<Type>>& types);

private:
    // One element of one or more paths, with the elements before it. A path
    // is its last link; paths made from one another share their common links.
    struct Link {
        // `symbol` tells whether the element is a symbol, as its maker knows.
        // The element is built in place from what is given, so that a
        // rebased link copies its source's element once, not copy and move.
        template <typename Element>
        Link(Element&& element, std::shared_ptr<Link> before, bool symbol)
            : element(std::forward<Element>(element)), previous(std::move(before)) {
            head = previous ? previous->head : this;
            length = (previous ? previous->length : 0u) + 1u;
            symbols = (previous ? previous->symbols : 0u) + (symbol ? 1u : 0u);
            symbolLink = symbol ? this : (previous ? previous->symbolLink : nullptr);
        }
        // A long chain is let go link by link, not by nested destructors.
        ~Link() {
            auto link = std::move(previous);
            while (link && link.use_count() == 1)
                link = std::move(link->previous);
        }
        Link(const Link&) = delete;
        Link& operator=(const Link&) = delete;

        PathNode element;
        std::shared_ptr<Link> previous;
        const Link* head;
        // The nearest link, this one or one before it, of a symbol element:
        // this one exactly where its element is a symbol, which is thus
        // told without reading the element's node.
        Link* symbolLink;
        bool holdsSymbol() const { return symbolLink == this; }
        // Counts of elements and of symbol elements up to this link; 32
        // bits keep a link, with its shared block, within 128 bytes.
        std::uint32_t length;
        std::uint32_t symbols;
    };

    static PathPtr fromTail(std::shared_ptr<Link> tail);
    // The link that ends the first n elements (null for n == 0).
    std::shared_ptr<Link> linkAt(std::size_t n) const;
    // The symbol elements in order.
    std::vector<const PathNode*> symbolElements() const;

    struct Edge {
        const TopologicalPath* address;
        std::weak_ptr<TopologicalPath> path;
    };
    // The position of the last edge added for an address, in edges.
    using EdgeIndex = std::unordered_map<const TopologicalPath*, std::size_t>;
    // Paths with few edges find a repeated one by a scan; the index is made
    // once there are more.
    static constexpr std::size_t kScannedEdges = 16;

    std::shared_ptr<Link> tail;
    std::vector<Edge> edges;
    std::unique_ptr<EdgeIndex> edgeIndex;
    long degree = 0;
    bool valid = true;
};

}  // namespace Korvo
