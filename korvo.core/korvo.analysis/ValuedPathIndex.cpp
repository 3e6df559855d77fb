#include "korvo.analysis/ValuedPathIndex.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "korvo.analysis/ConstModelAssignments.h"
#include "korvo.analysis/SymbolTree.h"
#include "korvo.analysis/SymbolTreeNode.h"
#include "korvo.analysis/TopologicalPath.h"
#include "korvo.analysis/WorkingPath.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.nodes/Node.h"
#include "korvo.nodes/Type.h"
#include "korvo.nodes/VarAssignment.h"

namespace Korvo {

namespace {

// Whether the type is an empty model; each model is judged once per walk.
bool typedAsEmptyModel(const std::shared_ptr<Type>& type, SymbolTreeNode::EmptyModels& emptyModels) {
    return type && type->isModelDeclaration() && static_cast<const ModelDeclaration&>(*type).isEmpty(emptyModels);
}

// Whether the path's symbols are, in order, the names of the nodes from a
// model root's next one down: then following it by name, as
// SymbolTree::assignOuterTypes does, passes those very nodes.
bool namesNodes(const TopologicalPath& path, const std::vector<std::string_view>& names) {
    if (path.length() < 2 || path.symbolCount() != names.size())
        return false;
    bool same = true;
    std::size_t k = names.size();
    path.visitSymbolsBackward([&](const PathNode& element, std::size_t) {
        // An annotation takes its value's type there.
        const auto& node = element.getNode();
        same = k > 0 && node && !node->isAnnotation() && element.getSymbol() == names[--k];
        return same;
    });
    return same && k == 0;
}

}  // namespace

template <typename Enter, typename Leave>
void ValuedPathIndex::walk(Enter enter, Leave leave) const {
    // A stack of its own: the tree is as deep as SymbolTree::kMaxDepth.
    struct Frame {
        SymbolTreeNode* node;
        SymbolTreeNode::Children::const_iterator next;
    };
    std::vector<Frame> stack;
    for (const auto& [syntaxNode, root] : tree.getRoots()) {
        enter(*root, std::string_view(), 0, syntaxNode);
        stack.push_back({root, root->getChildren().begin()});
        while (!stack.empty()) {
            Frame& top = stack.back();
            if (top.next == top.node->getChildren().end()) {
                leave(*top.node);
                stack.pop_back();
                continue;
            }
            const auto& [name, child] = *top.next++;
            enter(*child, std::string_view(name), stack.size(), syntaxNode);
            stack.push_back({child, child->getChildren().begin()});
        }
    }
}

ValuedPathIndex::ValuedPathIndex(const SymbolTree& tree)
    : tree(tree), spans(tree.getNodeCount()) {
    build(nullptr);
}

ValuedPathIndex::ValuedPathIndex(const SymbolTree& tree, ForSort, ConstModelAssignments& constAssignments)
    : tree(tree), spans(tree.getNodeCount()) {
    build(&constAssignments);
}

void ValuedPathIndex::build(ConstModelAssignments* constAssignments) {
    const bool forSort = constAssignments != nullptr;
    std::vector<SymbolTreeNode*> ancestors;
    // The names of the nodes from the root's next one to the node.
    std::vector<std::string_view> names;
    bool fromModel = false;
    // The outer types of the symbols from the root's next one to the node.
    std::vector<std::shared_ptr<Type>> types;
    // The declarations from the root down, as lookupEmptyTypes steps them,
    // and per depth whether the node stepped onto it.
    std::optional<WorkingPath> declarations;
    const auto emptyLinks = forSort ? std::make_shared<Internal::SharedBlockStore>() : nullptr;
    std::vector<char> stepped;
    SymbolTreeNode::EmptyModels emptyModels;
    // A node holds at most one valued path: room for one per node is made
    // at once instead of by a dozen reallocations on a large tree.
    valued.reserve(tree.getNodeCount());
    entries.reserve(tree.getNodeCount());
    walk(
        [&](SymbolTreeNode& node, std::string_view name, std::size_t depth, const std::shared_ptr<Node>& syntaxNode) {
            if (depth == 0)
                fromModel = syntaxNode->isModelDeclaration();
            ancestors.resize(depth);
            ancestors.push_back(&node);
            spans[node.getNumber()].first = static_cast<std::uint32_t>(valued.size());
            const auto& declaration = node.getDeclaration();
            const auto& path = node.getValuedPath();
            if (forSort) {
                std::shared_ptr<Type> resolved = declaration ? declaration->getResolvedType() : nullptr;
                // A symbol that is given a value gets it from its valued
                // path; only a symbol without one is made up front.
                const bool made = declaration && !path && !declaration->valueRef() &&
                                  typedAsEmptyModel(resolved, emptyModels);
                // The type is moved into its place, or replaces a sibling's
                // there; the walk came from the parent or from below it.
                types.resize(std::min(types.size(), depth));
                if (depth > 0 && types.size() == depth)
                    types.back() = std::move(resolved);
                else if (depth > 0)
                    types.push_back(std::move(resolved));
                // The walk came from the parent or from below it.
                if (depth > 0) {
                    names.resize(std::min(names.size(), depth - 1));
                    names.push_back(name);
                }
                if (const auto* annotations = node.getAnnotationPaths())
                    for (const auto& [identifier, annotation] : *annotations)
                        annotated.push_back(annotation);
                // Every link the declarations' path makes ends up in an
                // empty-type path, which all go together with the sort.
                if (depth == 0)
                    declarations.emplace(syntaxNode, emptyLinks);
                stepped.resize(depth);
                const bool step = declaration && (made || !node.getChildren().empty());
                stepped.push_back(step);
                if (step)
                    declarations->push(declaration);
                if (made) {
                    empty.push_back(TopologicalPath::copy(*declarations->path(), 0));
                    if (fromModel && namesNodes(*empty.back(), names))
                        empty.back()->setTrailingOuterTypes(types);
                    else
                        emptyUnwalked.push_back(empty.back());
                }
            }
            if (!path)
                return;
            Entry entry;
            // A model root's path steps one node per symbol from the root.
            if (fromModel && path->symbolCount() == depth) {
                entry.holder = &node;
                if (const std::size_t owner = path->thisPathLength(); owner != 0)
                    entry.thisNode = ancestors[path->symbolsWithin(owner)];
                if (forSort)
                    path->setTrailingOuterTypes(types);
            }
            valued.push_back(path);
            entries.push_back(entry);
            if (forSort)
                constAssignments->check(*path);
        },
        [&](SymbolTreeNode& node) {
            NodeSpan& span = spans[node.getNumber()];
            span.last = static_cast<std::uint32_t>(valued.size());
            // The node's own path, where it holds one, came first in its span.
            if (node.getValuedPath() && entries[span.first].holder == &node)
                entries[span.first].below = span.last;
            if (forSort) {
                if (stepped.back())
                    declarations->pop();
                stepped.pop_back();
            }
        });
}

DependencyGraph::Span ValuedPathIndex::spanOf(const SymbolTreeNode* node) const {
    if (!node || node->getNumber() >= spans.size())
        return {};
    const NodeSpan& found = spans[node->getNumber()];
    const DependencyGraph::Span span{found.first, found.last};
    return span.empty() ? DependencyGraph::Span{} : span;
}

ValuedPathIndex::Paths ValuedPathIndex::unwalked() const {
    Paths result;
    for (std::size_t i = 0; i < valued.size(); ++i)
        if (!entries[i].holder)
            result.push_back(valued[i]);
    return result;
}

}  // namespace Korvo
