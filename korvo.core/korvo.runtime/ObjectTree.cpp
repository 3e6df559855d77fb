#include "korvo.runtime/ObjectTree.h"

#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

#include "korvo.runtime/Object.h"

namespace Korvo::Core {

namespace {

// Keeps the root while handles to it exist.
struct Keeper {
    std::shared_ptr<Object> root;
    ~Keeper() { ObjectTree::releaseCycles(std::move(root)); }
};

// The objects reachable from a root through stored references, each with
// the objects it holds and the number of references to it held inside.
// Only weak pointers are kept, so that the walk adds no holder.
class ReferenceGraph {
public:
    explicit ReferenceGraph(const std::shared_ptr<Object>& root) {
        add(root);
        for (std::size_t next = 0; next < nodes.size(); ++next) {
            auto object = nodes[next].object.lock();
            if (!object) continue;
            object->visitReferences([&](const std::shared_ptr<Object>& held) {
                const std::size_t target = add(held);
                nodes[next].held.push_back(target);
                ++nodes[target].heldInside;
            });
        }
    }

    // True for each object that something outside the tree holds, or that
    // such an object reaches; `rootReferences` of the root's holders are
    // not counted as outside ones.
    std::vector<bool> reachableFromOutside(long rootReferences) const {
        std::vector<bool> live(nodes.size(), false);
        std::vector<std::size_t> pending;
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            long holders = nodes[i].object.use_count() - nodes[i].heldInside;
            if (i == 0) holders -= rootReferences;
            if (holders > 0) {
                live[i] = true;
                pending.push_back(i);
            }
        }
        while (!pending.empty()) {
            const std::size_t at = pending.back();
            pending.pop_back();
            for (std::size_t target : nodes[at].held) {
                if (!live[target]) {
                    live[target] = true;
                    pending.push_back(target);
                }
            }
        }
        return live;
    }

    std::shared_ptr<Object> object(std::size_t at) const { return nodes[at].object.lock(); }
    std::size_t size() const { return nodes.size(); }

private:
    struct Node {
        std::weak_ptr<Object> object;
        std::vector<std::size_t> held;
        long heldInside = 0;
    };

    std::size_t add(const std::shared_ptr<Object>& object) {
        const auto [at, inserted] = index.emplace(object.get(), nodes.size());
        if (inserted) nodes.push_back({object, {}, 0});
        return at->second;
    }

    std::unordered_map<const Object*, std::size_t> index;
    std::vector<Node> nodes;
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
    std::vector<std::shared_ptr<Object>> unreachable;
    {
        const ReferenceGraph graph(root);
        const std::vector<bool> live = graph.reachableFromOutside(callerReferences);
        for (std::size_t i = 0; i < graph.size(); ++i) {
            if (live[i]) continue;
            if (auto object = graph.object(i)) unreachable.push_back(std::move(object));
        }
    }
    // Held here, each drops what it holds; leaving this scope frees them all.
    for (const auto& object : unreachable) object->dropReferences();
}

}  // namespace Korvo::Core
