#pragma once
// The list operations of the engine's containers of references: each object
// at most once, in the order added, found by identity or by name. Each scans
// the list, which suits the short lists of one object (a body's geometries,
// a line's units); the lists that grow with a scene, an assembly's and a
// simulation's, are RefLists (RefList.h), which find and remove in constant
// time.

#include "zan/Name.h"
#include "zan/Vector.h"
#include "zan/ref_ptr.h"

#include <algorithm>

namespace zan::Internal {

template <typename List, typename Item>
bool contains(const List& list, const Item& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// False, changing nothing, for null or an item in the list already.
template <typename T>
bool append(Vector<ref_ptr<T>>& list, T* item) {
    if (!item || contains(list, item)) return false;
    list.push_back(item);
    return true;
}

template <typename List, typename Item>
bool erase(List& list, const Item& item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

// The first item of that name, or null.
template <typename List>
auto firstNamed(const List& list, const Name& name) -> decltype(list.front().get()) {
    for (const auto& item : list)
        if (item->getName() == name) return item.get();
    return nullptr;
}

} // namespace zan::Internal
