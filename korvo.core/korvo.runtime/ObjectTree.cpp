#include "korvo.runtime/ObjectTree.h"

#include <cstddef>
#include <utility>
#include <vector>

#include "korvo.runtime/Object.h"
#include "korvo.utils/InsertionOrderedMap.h"

namespace Korvo::Core {

namespace {

// Keeps the root while handles to it exist.
struct Keeper {
    std::shared_ptr<Object> root;
    ~Keeper() { ObjectTree::releaseCycles(std::move(root)); }
};

// The objects reachable from a root through stored references, each with
// the objects it holds and the number of references to it held inside. The
// graph holds each object once itself, which the counts leave out; it adds
// no holder that outlives it.
class ReferenceGraph {
public:
    explicit ReferenceGraph(const std::shared_ptr<Object>& root) {
        add(root);
        // Depth first: an object is visited soon after the one that holds it
        // touched its block, while that is still in the cache; a large
        // tree's objects are scattered, and a walk breadth first comes back
        // to each long after. The objects one holds are listed together in
        // `held`.
        std::vector<std::size_t> pending{0};
        // Made once for the walk, not once per object.
        const Object::ReferenceVisitor follow = [this, &pending](const std::shared_ptr<Object>& member) {
            const std::size_t found = nodes.size();
            const std::size_t target = add(member);
            if (target == found) pending.push_back(target);
            held.push_back(target);
            ++nodes[target].heldInside;
        };
        while (!pending.empty()) {
            const std::size_t next = pending.back();
            pending.pop_back();
            nodes[next].firstHeld = held.size();
            // Read while the block is at hand: nothing changes the counts
            // during the walk.
            nodes[next].useCount = nodes[next].object.use_count();
            // Adding an object may move the nodes; the pointer stays.
            if (const Object* object = nodes[next].object.get()) object->visitReferences(follow);
            nodes[next].endHeld = held.size();
        }
    }

    // True for each object that something outside the tree holds, or that
    // such an object reaches; `rootReferences` of the root's holders are
    // not counted as outside ones.
    std::vector<bool> reachableFromOutside(long rootReferences) const {
        std::vector<bool> live(nodes.size(), false);
        std::vector<std::size_t> pending;
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            long holders = nodes[i].useCount - 1 - nodes[i].heldInside;
            if (i == 0) holders -= rootReferences;
            if (holders > 0) {
                live[i] = true;
                pending.push_back(i);
            }
        }
        while (!pending.empty()) {
            const std::size_t at = pending.back();
            pending.pop_back();
            for (std::size_t k = nodes[at].firstHeld; k < nodes[at].endHeld; ++k) {
                const std::size_t target = held[k];
                if (!live[target]) {
                    live[target] = true;
                    pending.push_back(target);
                }
            }
        }
        return live;
    }

    const std::shared_ptr<Object>& object(std::size_t at) const { return nodes[at].object; }
    // Moves the graph's own share of an object out, once the counts are read.
    std::shared_ptr<Object> take(std::size_t at) { return std::move(nodes[at].object); }
    // The positions of the objects the one at `at` holds, as [first, end) in heldAt.
    std::size_t firstHeld(std::size_t at) const { return nodes[at].firstHeld; }
    std::size_t endHeld(std::size_t at) const { return nodes[at].endHeld; }
    std::size_t heldAt(std::size_t k) const { return held[k]; }
    std::size_t size() const { return nodes.size(); }

private:
    struct Node {
        std::shared_ptr<Object> object;
        std::size_t firstHeld = 0;
        std::size_t endHeld = 0;
        long heldInside = 0;
        long useCount = 0;
    };

    std::size_t add(const std::shared_ptr<Object>& object) {
        const std::size_t count = nodes.size();
        const std::size_t at = index.lookupOrInsert(object.get(), [count] { return count; });
        if (at == count) nodes.push_back({object});
        return at;
    }

    Internal::InsertionOrderedMap<const Object*, std::size_t> index;
    std::vector<Node> nodes;
    std::vector<std::size_t> held;
};

}  // namespace

std::shared_ptr<Object> ObjectTree::handle(std::shared_ptr<Object> root) {
    if (!root) return nullptr;
    auto keeper = std::make_shared<Keeper>();
    Object* raw = root.get();
    keeper->root = std::move(root);
    return std::shared_ptr<Object>(std::move(keeper), raw);
}

void ObjectTree::releaseCycles(std::shared_ptr<Object> root, long callerReferences) {
    if (!root) return;
    ReferenceGraph graph(root);
    const std::vector<bool> live = graph.reachableFromOutside(callerReferences);
    // Each unreachable object drops what it holds and then the graph's share,
    // depth first, so that the objects it held come next, while their blocks,
    // just touched by the drop, are still in the cache. An object goes when
    // the graph's share and those of the objects holding it are gone: never
    // before its own references are dropped, so no release runs down a
    // chain. The graph's share marks an object not yet released.
    std::vector<std::size_t> pending;
    for (std::size_t i = 0; i < graph.size(); ++i) {
        if (live[i] || !graph.object(i)) continue;
        pending.push_back(i);
        while (!pending.empty()) {
            const std::size_t at = pending.back();
            pending.pop_back();
            std::shared_ptr<Object> object = graph.take(at);
            if (!object) continue;  // held twice, released already
            for (std::size_t k = graph.firstHeld(at); k < graph.endHeld(at); ++k) {
                const std::size_t target = graph.heldAt(k);
                if (!live[target] && graph.object(target)) pending.push_back(target);
            }
            object->dropReferences();
        }
    }
}

}  // namespace Korvo::Core
