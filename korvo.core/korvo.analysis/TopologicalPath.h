#pragma once
// A path from a root (a model declaration or a top-level variable) through
// assignment target segments, model declarations and annotations, with the
// edges, degree and valid flag that the dependency ordering keeps on it.

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "korvo.analysis/PathNode.h"

namespace Korvo {

class Node;
class Type;
class Expression;

class TopologicalPath : public std::enable_shared_from_this<TopologicalPath> {
public:
    using PathPtr = std::shared_ptr<TopologicalPath>;
    // Edges iterate in the order they were added, so that orderings built
    // from them are the same on every run.
    using Edges = std::vector<PathPtr>;

    TopologicalPath() = default;

    static PathPtr fromEmpty();
    static PathPtr fromNode(std::shared_ptr<Node> node);
    static PathPtr fromNodes(const std::vector<std::shared_ptr<Node>>& nodes);
    // Copies of the path's elements, then the node's; the source is unchanged.
    static PathPtr fromAppend(const PathPtr& path, std::shared_ptr<Node> node);
    // The first n elements; n == 0 copies the whole path.
    static PathPtr copy(const TopologicalPath& path, std::size_t n);
    // The first n elements; n == 0 gives an empty path.
    static PathPtr copyUntil(const TopologicalPath& path, std::size_t n);

    void appendNode(std::shared_ptr<Node> node);
    // Removes every trailing element that belongs to the node of the last one.
    void pop();
    // Keeps the first n elements.
    void truncate(std::size_t n);

    const std::vector<PathNode>& getPath() const { return path; }
    std::size_t symbolCount() const { return symbols; }
    std::size_t getSymbolCount() const { return symbols; }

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
    // copied from the first path in the set's order.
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

private:
    static PathPtr fromElements(const std::vector<PathNode>& elements, std::size_t n);
    static std::size_t countSymbols(const std::vector<PathNode>& elements);

    std::vector<PathNode> path;
    std::size_t symbols = 0;
    std::vector<std::weak_ptr<TopologicalPath>> edges;
    std::unordered_map<const TopologicalPath*, std::size_t> edgeIndex;
    long degree = 0;
    bool valid = true;
};

}  // namespace Korvo
