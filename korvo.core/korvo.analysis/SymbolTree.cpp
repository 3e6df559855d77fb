/*
 * Builds the tree of member symbols below each root and answers path lookups on it. fromRootNodes
 * creates a node per root and lets SymbolTreeNode grow it in two phases, outer types first, then
 * valued paths. Lookups find the root through the path's first element and descend by symbol name,
 * while the collecting queries visit the roots in the order they were grown. Nodes are handed
 * around as raw pointers into blocks the tree owns, so they are valid only while the tree lives.
 */
#include "korvo.analysis/SymbolTree.h"

#include <algorithm>

#include "korvo.analysis/PathNode.h"
#include "korvo.analysis/SymbolTreeNode.h"
#include "korvo.analysis/TopologicalPath.h"
#include "korvo.analysis/WorkingPath.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.nodes/MemberAccess.h"
#include "korvo.nodes/Type.h"
#include "korvo.nodes/VarAssignment.h"

namespace Korvo {

namespace {

// Null stands for both a missing node and a node without a declaration, so callers can pass a
// failed lookup straight in.
std::shared_ptr<Type> declaredType(const SymbolTreeNode* node) {
    return node && node->getDeclaration() ? node->getDeclaration()->getType() : nullptr;
}

// The path's elements after the last one reached before, in order, into
// pending; `from` becomes the node reached there, when there is one.
void unreached(const TopologicalPath& path, const SymbolTree::Reached& reached, SymbolTreeNode*& from,
               std::vector<const PathNode*>& pending) {
    pending.clear();
    // Searching from the end finds the deepest known element first. For a path of four elements
    // whose first two are known, pending receives the fourth and the third, and from becomes the
    // second one's node; the reversal then restores path order.
    path.visitBackward([&](const PathNode& element, std::size_t) {
        if (auto* const* known = reached.lookup(&element)) {
            from = *known;
            return false;
        }
        pending.push_back(&element);
        return true;
    });
    std::reverse(pending.begin(), pending.end());
}

}  // namespace

SymbolTree::SymbolTree(std::shared_ptr<ErrorReporter> reporter) : reporter(std::move(reporter)) {}

SymbolTree::~SymbolTree() = default;

SymbolTreeNode* SymbolTree::newNode() {
    // Blocks grow from a few nodes for small trees to a bounded size. The
    // bound keeps a block's bytes under the allocator's threshold for
    // large frees (64 KiB), each of which would merge all small free
    // chunks at once: a tree let go block by block would pay that per block.
    constexpr std::size_t firstBlock = 16;
    constexpr std::size_t largestBlock = std::max<std::size_t>(firstBlock, (60 * 1024) / sizeof(SymbolTreeNode));
    // A full block is never extended: exceeding its capacity would move its nodes and leave raw
    // pointers to them dangling. Growing the outer vector is harmless, as moving a block keeps its
    // buffer.
    if (blocks.empty() || blocks.back().size() == blocks.back().capacity()) {
        // Capacities double from 16 to 32 to 64 and so on, until largestBlock caps them.
        const std::size_t size = blocks.empty() ? firstBlock : std::min(2 * blocks.back().capacity(), largestBlock);
        blocks.emplace_back().reserve(size);
    }
    // Nodes are numbered from 0 in order of creation, across all roots and blocks.
    return &blocks.back().emplace_back(*this, static_cast<std::uint32_t>(nodeCount++));
}

const std::shared_ptr<Internal::SharedBlockStore>& SymbolTree::pathStore() {
    // Made on first use, so a tree that needs no room from it allocates none.
    if (!paths)
        paths = std::make_shared<Internal::SharedBlockStore>();
    return paths;
}

std::string_view SymbolTree::keepName(std::string_view name) {
    if (name.empty())
        return {};
    // Characters need no alignment, hence 1. The text is not null-terminated; the returned view
    // carries its length.
    auto* text = static_cast<char*>(pathStore()->allocate(name.size(), 1));
    std::copy(name.begin(), name.end(), text);
    return {text, name.size()};
}

bool SymbolTree::quiet() const {
    // Without a reporter there is no count to compare, so the answer is false.
    return reporter && reporter->getErrorCount() == reportedBefore;
}

// The aliasing constructor makes the result point at the node while sharing ownership of the whole
// tree, since a node inside a block cannot be freed by itself.
std::shared_ptr<SymbolTreeNode> SymbolTree::share(SymbolTreeNode* node) const {
    // A tree that no shared pointer owns gives pointers that own nothing.
    return std::shared_ptr<SymbolTreeNode>(weak_from_this().lock(), node);
}

std::shared_ptr<SymbolTree> SymbolTree::fromRootNodes(const std::vector<std::shared_ptr<Node>>& rootNodes,
                                                      std::shared_ptr<ErrorReporter> reporter) {
    auto tree = std::make_shared<SymbolTree>(reporter);
    // Taken before any growth, so that quiet compares against diagnostics from this tree only.
    tree->reportedBefore = reporter ? reporter->getErrorCount() : 0;
    for (const auto& root : rootNodes) {
        if (!root)
            continue;
        auto* node = tree->newNode();
        tree->roots.insert(root, node);
        SymbolTreeNode::OpenPaths openModelPaths;
        WorkingPath outerPath(root);
        node->grow_outer_types(outerPath, nullptr, openModelPaths);
        // The second phase starts with no model path open; entries left by the first would
        // otherwise carry over into it.
        openModelPaths.clear();
        // Nearly every link of the valued paths' descent ends up in a path
        // the tree keeps, and is let go with the tree's other paths.
        WorkingPath valuedPath(root, tree->pathStore());
        node->grow_max_paths(valuedPath, nullptr, openModelPaths);
    }
    return tree;
}

SymbolTreeNode* SymbolTree::rootNodeFor(const PathPtr& path) const {
    if (!path || !path->hasElements())
        return nullptr;
    // Only the first element decides the root, by its syntax node.
    return roots.find(path->first().getNode());
}

std::shared_ptr<SymbolTreeNode> SymbolTree::followPath(const PathPtr& path) const {
    auto root = rootNodeFor(path);
    return root ? root->followPath(path, 0) : nullptr;
}

SymbolTreeNode* SymbolTree::followPath(const PathPtr& path, Reached& reached) const {
    auto* root = rootNodeFor(path);
    if (!root)
        return nullptr;
    SymbolTreeNode* current = root;
    std::vector<const PathNode*> pending;
    // current starts at the root and is moved forward only if some element of the path was reached
    // before.
    unreached(*path, reached, current, pending);
    for (const auto* element : pending) {
        // A model element does not descend: it is recorded with the node the walk already stands
        // on.
        if (element->isSymbol()) {
            current = current->childNamed(element->getSymbol());
            if (!current)
                return nullptr;
        }
        // Recorded as the walk goes, so even a path that fails later leaves its valid leading
        // elements for the next one.
        reached.insert(element, current);
    }
    return current;
}

void SymbolTree::assignOuterTypes(const Paths& paths) const {
    // Unlike a walk, an annotation's outer type is its value's, and the
    // walk stays where it is.
    Reached reached;
    std::vector<const PathNode*> pending;
    std::vector<SymbolTreeNode*> nodes;
    std::vector<std::shared_ptr<Type>> types;
    for (const auto& path : paths) {
        auto* root = rootNodeFor(path);
        // These cases have no descent to share: a path without a root gets an empty list, a single
        // element its own type.
        if (!root || path->length() == 1) {
            path->setOuterTypes(lookupTypesFromPath(path));
            continue;
        }
        SymbolTreeNode* current = root;
        unreached(*path, reached, current, pending);
        // Cleared for each path but kept outside the loop, so their storage is reused.
        nodes.clear();
        types.clear();
        bool complete = true;
        for (auto it = pending.begin(); it != pending.end() && complete; ++it) {
            const PathNode& element = **it;
            if (element.isSymbol()) {
                if (element.getNode() && element.getNode()->isAnnotation()) {
                    // current is left alone here, so the annotation is recorded with the node of
                    // its owner.
                    types.push_back(element.getType());
                } else if (auto* child = current->childNamed(element.getSymbol())) {
                    current = child;
                    const auto& declaration = current->getDeclaration();
                    // A null is pushed for a missing declaration, so that types keeps one entry
                    // per symbol element.
                    types.push_back(declaration ? declaration->getResolvedType() : nullptr);
                } else {
                    complete = false;
                }
            }
            // Every element adds a node, but only symbols add a type: a pending model followed by
            // two symbols gives three nodes and two types.
            nodes.push_back(current);
        }
        // A path that leaves the tree gets what a lookup gives it: a logged mismatch.
        if (!complete) {
            path->setOuterTypes(lookupTypesFromPath(path));
            continue;
        }
        // The elements before the pending ones were recorded by an earlier path, which already
        // passed on their types. Recording happens only after this call, so an incomplete path
        // never marks elements as done.
        path->setTrailingOuterTypes(types);
        for (std::size_t k = 0; k < nodes.size(); ++k)
            reached.insert(pending[k], nodes[k]);
    }
}

std::shared_ptr<Type> SymbolTree::lookupTypeWalking(const PathPtr& path, std::size_t n) const {
    auto root = rootNodeFor(path);
    if (!root)
        return nullptr;
    // A path of one element is answered by the path itself; the root's declaration is not
    // consulted.
    if (path->length() == 1)
        return path->getType();
    return declaredType(root->followPath(path, n).get());
}

std::shared_ptr<Type> SymbolTree::lookupTypeFromPath(const PathPtr& path) const {
    return lookupTypeWalking(path, 0);
}

std::shared_ptr<Type> SymbolTree::lookupTypeFromPathUntil(const PathPtr& path, std::size_t n) const {
    return lookupTypeWalking(path, n);
}

std::vector<std::shared_ptr<Type>> SymbolTree::lookupTypesFromPath(const PathPtr& path) const {
    auto root = rootNodeFor(path);
    if (!root)
        return {};
    if (path->length() == 1)
        return {path->getType()};
    return root->followOuterTypes(path, 0);
}

std::shared_ptr<Type> SymbolTree::lookupTypeFromIdentifier(const PathPtr& path, const Token& token) const {
    auto node = followPath(path);
    // The token is looked up as a direct child of the path's last node; a path that leads nowhere
    // gives null.
    return declaredType(node ? node->childNamed(token.lexeme) : nullptr);
}

std::shared_ptr<Type> SymbolTree::lookupTypeFromMemberAccess(const PathPtr& path,
                                                             const std::shared_ptr<MemberAccess>& memberAccess,
                                                             std::size_t start) const {
    auto node = followPath(path);
    return node ? declaredType(node->followMemberAccess(memberAccess, start).get()) : nullptr;
}

SymbolTree::Paths SymbolTree::lookupMaximalValuedPaths() const {
    Paths result;
    // The roots append to one list, so results come grouped by root in growth order.
    for (const auto& [syntaxNode, root] : roots)
        root->collectMaximalValuedPaths(result);
    return result;
}

SymbolTree::Paths SymbolTree::lookupMaximalValuedPathsFromPath(const PathPtr& path) const {
    Paths result;
    if (auto node = followPath(path))
        node->collectMaximalValuedPaths(result);
    return result;
}

SymbolTreeNode* SymbolTree::rootNodeOf(const std::shared_ptr<Node>& root) const {
    return roots.find(root);
}

SymbolTree::Paths SymbolTree::lookupAnnotations() const {
    Paths result;
    for (const auto& [syntaxNode, root] : roots)
        root->collectAnnotations(result);
    return result;
}

SymbolTree::Paths SymbolTree::lookupEmptyTypes() const {
    Paths result;
    // Shared by all roots, so what one root's walk records is there for the next.
    SymbolTreeNode::EmptyModels emptyModels;
    for (const auto& [syntaxNode, root] : roots) {
        WorkingPath path(syntaxNode);
        root->collectEmptyPaths(result, path, emptyModels);
    }
    return result;
}

void SymbolTree::invalidatePathsAndReportErrors() const {
    SymbolTreeNode::EmptyModels emptyModels;
    for (const auto& [syntaxNode, root] : roots) {
        // Each root starts a fresh path of its own, while emptyModels carries over between them.
        WorkingPath path(syntaxNode);
        root->invalidatePathsAndReportErrors(path, emptyModels);
    }
}

}  // namespace Korvo
