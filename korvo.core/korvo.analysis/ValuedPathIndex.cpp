#include "korvo.analysis/ValuedPathIndex.h"

#include "korvo.analysis/SymbolTree.h"
#include "korvo.analysis/SymbolTreeNode.h"
#include "korvo.analysis/TopologicalPath.h"
#include "korvo.nodes/Node.h"
#include "korvo.nodes/VarAssignment.h"

namespace Korvo {

template <typename Enter, typename Leave>
void ValuedPathIndex::walk(Enter enter, Leave leave) const {
    // A stack of its own: the tree is as deep as SymbolTree::kMaxDepth.
    struct Frame {
        SymbolTreeNode* node;
        SymbolTreeNode::Children::const_iterator next;
    };
    std::vector<Frame> stack;
    for (const auto& [syntaxNode, root] : tree.getRoots()) {
        const bool fromModel = syntaxNode->isModelDeclaration();
        enter(*root, 0, fromModel);
        stack.push_back({root, root->getChildren().begin()});
        while (!stack.empty()) {
            Frame& top = stack.back();
            if (top.next == top.node->getChildren().end()) {
                leave(*top.node);
                stack.pop_back();
                continue;
            }
            SymbolTreeNode* child = (top.next++)->second;
            enter(*child, stack.size(), fromModel);
            stack.push_back({child, child->getChildren().begin()});
        }
    }
}

ValuedPathIndex::ValuedPathIndex(const SymbolTree& tree)
    : tree(tree), spanFirst(tree.getNodeCount()), spanLast(tree.getNodeCount()) {
    std::vector<SymbolTreeNode*> ancestors;
    walk(
        [&](SymbolTreeNode& node, std::size_t depth, bool fromModel) {
            ancestors.resize(depth);
            ancestors.push_back(&node);
            spanFirst[node.getNumber()] = static_cast<std::uint32_t>(valued.size());
            const auto& path = node.getValuedPath();
            if (!path)
                return;
            Entry entry;
            // A model root's path steps one node per symbol from the root.
            if (fromModel && path->symbolCount() == depth) {
                entry.holder = &node;
                if (const std::size_t owner = path->thisPathLength(); owner != 0)
                    entry.thisNode = ancestors[path->symbolsWithin(owner)];
            }
            valued.push_back(path);
            entries.push_back(entry);
        },
        [&](SymbolTreeNode& node) { spanLast[node.getNumber()] = static_cast<std::uint32_t>(valued.size()); });
}

DependencyGraph::Span ValuedPathIndex::spanOf(const SymbolTreeNode* node) const {
    if (!node || node->getNumber() >= spanFirst.size())
        return {};
    const DependencyGraph::Span span{spanFirst[node->getNumber()], spanLast[node->getNumber()]};
    return span.empty() ? DependencyGraph::Span{} : span;
}

void ValuedPathIndex::assignOuterTypes() const {
    std::vector<std::shared_ptr<Type>> types;
    std::size_t position = 0;
    walk(
        [&](SymbolTreeNode& node, std::size_t depth, bool) {
            types.resize(depth == 0 ? 0 : depth - 1);
            if (depth > 0) {
                const auto& declaration = node.getDeclaration();
                types.push_back(declaration ? declaration->getResolvedType() : nullptr);
            }
            if (!node.getValuedPath())
                return;
            if (entries[position].holder)
                node.getValuedPath()->setTrailingOuterTypes(types);
            ++position;
        },
        [](SymbolTreeNode&) {});
}

ValuedPathIndex::Paths ValuedPathIndex::unwalked() const {
    Paths result;
    for (std::size_t i = 0; i < valued.size(); ++i)
        if (!entries[i].holder)
            result.push_back(valued[i]);
    return result;
}

}  // namespace Korvo
