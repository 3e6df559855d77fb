#pragma once
// The path a descent through the symbol tree stands on. Nodes are pushed and
// popped as the descent goes; the topological path of them is made only when
// asked for, so that a descent that keeps no path makes none, and paths
// taken at one place share their leading links with those taken before.

#include <cstddef>
#include <memory>
#include <vector>

#include "korvo.utils/SharedBlockStore.h"

namespace Korvo {

class Node;
class TopologicalPath;

class WorkingPath {
public:
    // The links of the paths made take room from `store` when one is given:
    // a walk that keeps every path it asks for lets them go together.
    explicit WorkingPath(std::shared_ptr<Node> root, std::shared_ptr<Internal::SharedBlockStore> store = nullptr);

    void push(std::shared_ptr<Node> node);
    void pop();

    // The number of elements of the path.
    std::size_t length() const { return nodes.empty() ? 0 : nodes.back().length; }
    // The number of its elements that are symbols: how deep its end lies in the symbol tree.
    std::size_t symbols() const { return nodes.empty() ? 0 : nodes.back().symbols; }
    bool hasElements() const { return length() != 0; }
    // The nodes of the first and of the last element of a path that has them.
    const std::shared_ptr<Node>& firstNode() const;
    const std::shared_ptr<Node>& lastNode() const;

    // The path of the nodes pushed, until the next push or pop; copy it to keep it.
    const std::shared_ptr<TopologicalPath>& path();

    // A node on the path while the step lasts.
    class Step {
    public:
        Step(WorkingPath& path, std::shared_ptr<Node> node) : path(path) { path.push(std::move(node)); }
        ~Step() { path.pop(); }
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;

    private:
        WorkingPath& path;
    };

private:
    struct Entry {
        std::shared_ptr<Node> node;
        // The path's length, and its number of symbols, up to and with this node.
        std::size_t length;
        std::size_t symbols;
    };

    std::vector<Entry> nodes;
    std::shared_ptr<TopologicalPath> made;
    std::shared_ptr<Internal::SharedBlockStore> store;
    // The number of nodes whose elements `made` holds.
    std::size_t madeCount = 0;
};

}  // namespace Korvo
