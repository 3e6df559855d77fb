#pragma once
// The root of an element in a forest of groups kept as parent indices (a
// root is its own parent), halving the path on the way so that later
// look-ups are short.

#include <vector>

namespace zan::Internal {

template <typename Index>
Index rootOf(std::vector<Index>& parent, Index element) {
    while (parent[element] != element) {
        parent[element] = parent[parent[element]];
        element = parent[element];
    }
    return element;
}

} // namespace zan::Internal
