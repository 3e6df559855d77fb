/*
 * Keeps one reusable subtree per type family and phase. A family is found or created by key, nodes
 * join it by pointer, and the first subtree offered in a phase becomes its source until the family
 * is spoilt, after which offers are ignored.
 */
#include "korvo.analysis/TypeSubtrees.h"

namespace Korvo {

std::size_t TypeSubtrees::familyOf(const Node* type, const Node* stopModel, const std::string& bareNames) {
    // The next free index is the candidate value: with three families, a new key maps to 3 and the
    // append below creates families[3]. A known key keeps its index.
    const auto [entry, added] = byType.try_emplace(Key{type, stopModel, bareNames}, families.size());
    if (added)
        families.emplace_back();
    return entry->second;
}

std::size_t TypeSubtrees::familyOfNode(const SymbolTreeNode* node) const {
    const auto found = members.find(node);
    return found == members.end() ? npos : found->second;
}

void TypeSubtrees::join(const SymbolTreeNode* node, std::size_t family) {
    members.emplace(node, family);
}

void TypeSubtrees::leave(const SymbolTreeNode* node) {
    const auto found = members.find(node);
    if (found == members.end())
        return;
    // Only a source leaving spoils the family, in both phases; an ordinary member just drops out.
    const Family& left = families[found->second];
    if (left.outer.node == node || left.valued.node == node)
        spoil(found->second);
    members.erase(found);
}

void TypeSubtrees::spoil(std::size_t family) {
    Family& spoilt = families[family];
    spoilt.outer = {};
    spoilt.valued = {};
    spoilt.spoilt = true;
}

const TypeSubtrees::Source* TypeSubtrees::outerSource(std::size_t family, std::size_t depth,
                                                      std::size_t limit) const {
    const Source& found = families[family].outer;
    // A source of height 4 fits below depth 3 at limit 7, but not at limit 6.
    return found.node && depth + found.signature.height <= limit ? &found : nullptr;
}

void TypeSubtrees::offerOuter(std::size_t family, const Source& source) {
    Family& offered = families[family];
    if (!offered.outer.node && !offered.spoilt) {
        offered.outer = source;
        // Its signature was counted just now.
        offered.outer.checkedAt = outerChanges;
    }
}

// The pointer reaches into families, so a familyOf call that adds a family can invalidate it.
const TypeSubtrees::Source* TypeSubtrees::valuedSource(std::size_t family) const {
    const Source& found = families[family].valued;
    return found.node ? &found : nullptr;
}

void TypeSubtrees::offerValued(std::size_t family, const Source& source) {
    Family& offered = families[family];
    if (!offered.valued.node && !offered.spoilt) {
        offered.valued = source;
        offered.valued.checkedAt = valuedChanges;
    }
}

}  // namespace Korvo
