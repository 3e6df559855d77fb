/*
 * Keeps a stack of nodes with running totals of elements and symbols, so dropping the last entry
 * restores both totals. The topological path lags behind: path() appends what is still absent, and
 * pop() cuts back what was already made.
 */
#include "korvo.analysis/WorkingPath.h"

#include "korvo.analysis/PathNode.h"
#include "korvo.analysis/TopologicalPath.h"
#include "korvo.nodes/Node.h"

namespace Korvo {

WorkingPath::WorkingPath(std::shared_ptr<Node> root, std::shared_ptr<Internal::SharedBlockStore> store)
    : made(TopologicalPath::fromEmpty()), store(std::move(store)) {
    push(std::move(root));
}

void WorkingPath::push(std::shared_ptr<Node> node) {
    // Counted before the node is moved away. A model declaration adds to the length but not to the
    // symbols.
    const std::size_t count = PathNode::countOf(node.get());
    const bool model = node && node->isModelDeclaration();
    nodes.push_back({std::move(node), length() + count, symbols() + (model ? 0 : count)});
}

void WorkingPath::pop() {
    nodes.pop_back();
    // Nodes pushed but not yet made need no cutting.
    if (madeCount > nodes.size()) {
        madeCount = nodes.size();
        made->truncate(length());
    }
}

// A node that gives no elements stands for none.
const std::shared_ptr<Node>& WorkingPath::firstNode() const {
    std::size_t k = 0;
    while (nodes[k].length == 0)
        ++k;
    return nodes[k].node;
}

const std::shared_ptr<Node>& WorkingPath::lastNode() const {
    std::size_t k = nodes.size() - 1;
    while (k > 0 && nodes[k].length == nodes[k - 1].length)
        --k;
    return nodes[k].node;
}

const std::shared_ptr<TopologicalPath>& WorkingPath::path() {
    for (; madeCount < nodes.size(); ++madeCount)
        made->appendNode(nodes[madeCount].node, store.get() ? &store : nullptr);
    return made;
}

}  // namespace Korvo
