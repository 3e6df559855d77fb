#pragma once
// The subtrees that a model type grows alike below every member that only
// names it: a member of the type, with no members, annotations or earlier
// assignments below it, grows the same symbols, declarations and
// annotations, and the same valued paths but for the path that leads to the
// member. The first such subtree of a type (and stop model) that grows
// without a diagnostic stands for the type; later members copy it instead
// of growing it again. Each phase of the growth keeps its own one.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Korvo {

class Node;
class SymbolTreeNode;
class TopologicalPath;

class TypeSubtrees {
public:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    // What a subtree holds, counted below its node: a source that holds
    // other than it did when it was offered grew since, from elsewhere, and
    // stands for its type no longer.
    struct Signature {
        std::size_t nodes = 0;
        std::size_t undeclared = 0;
        std::size_t annotations = 0;
        std::size_t valued = 0;
        // How deep its symbols reach below the node.
        std::size_t height = 0;
        // Whether any symbol was left out at the depth limit.
        bool cut = false;
        bool operator!=(const Signature& other) const { return !(*this == other); }
        bool operator==(const Signature& other) const {
            return nodes == other.nodes && undeclared == other.undeclared && annotations == other.annotations &&
                   valued == other.valued && height == other.height && cut == other.cut;
        }
    };

    // The subtree grown once by a member's type, the length of the path to
    // the member's type that every path in it begins with, and what it held.
    struct Source {
        const SymbolTreeNode* node = nullptr;
        std::size_t prefix = 0;
        Signature signature;
        // The path to the member's type itself, for the valued source.
        std::shared_ptr<TopologicalPath> path;
        // The phase's count of changes below sources (changedBelow) when
        // the subtree was last found to hold what it held when offered:
        // while the count stands, it still does, and is not counted again.
        mutable std::uint64_t checkedAt = 0;
    };

    // The family of the subtrees of a type grown up to a stop model, below
    // a node that held bare children of these names, in order, before.
    std::size_t familyOf(const Node* type, const Node* stopModel, const std::string& bareNames);
    // The family a member's node joined, or npos.
    std::size_t familyOfNode(const SymbolTreeNode* node) const;
    void join(const SymbolTreeNode* node, std::size_t family);
    // A node that grows from a second type leaves its family, which it no
    // longer stands for; a family whose source grew so has none from then on.
    void leave(const SymbolTreeNode* node);

    // The first phase's source, when its symbols reach no deeper than
    // `limit` below a node at `depth`.
    const Source* outerSource(std::size_t family, std::size_t depth, std::size_t limit) const;
    // The first offer of a family stands for it.
    void offerOuter(std::size_t family, const Source& source);

    const Source* valuedSource(std::size_t family) const;
    void offerValued(std::size_t family, const Source& source);

    // Drops a family's sources for good: one grew from elsewhere.
    void spoil(std::size_t family);

    // A symbol in the subtree of a source of the first phase (outer) or of
    // the second (valued) is about to change: the sources of that phase are
    // to be counted again before they stand for their types.
    void changedBelow(bool outer, bool valued) {
        outerChanges += outer ? 1 : 0;
        valuedChanges += valued ? 1 : 0;
    }
    // Whether nothing below a source of the phase changed since it was last checked.
    bool unchangedSince(const Source& source, bool outer) const {
        return source.checkedAt == (outer ? outerChanges : valuedChanges);
    }
    // Records that the source was counted and found to hold what it held.
    void confirm(const Source& source, bool outer) const {
        source.checkedAt = outer ? outerChanges : valuedChanges;
    }

private:
    struct Family {
        Source outer;
        Source valued;
        bool spoilt = false;
    };
    struct Key {
        const Node* type;
        const Node* stopModel;
        std::string bareNames;
        bool operator==(const Key& other) const {
            return type == other.type && stopModel == other.stopModel && bareNames == other.bareNames;
        }
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const {
            return (std::hash<const void*>{}(key.type) * 31 + std::hash<const void*>{}(key.stopModel)) * 31 +
                   std::hash<std::string>{}(key.bareNames);
        }
    };

    std::vector<Family> families;
    // Start at one, so that a source never checked is never taken for unchanged.
    std::uint64_t outerChanges = 1;
    std::uint64_t valuedChanges = 1;
    std::unordered_map<Key, std::size_t, KeyHash> byType;
    std::unordered_map<const SymbolTreeNode*, std::size_t> members;
};

}  // namespace Korvo
