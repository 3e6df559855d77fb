/*
 * Holds group numbers and names in two separate lists; adding goes through one duplicate check,
 * and the results tell the caller whether the list changed.
 */
#include "zanCollide/CollisionGroupSet.h"

#include "zan/RefLists.h"


namespace zan::Physics {
namespace {

template <typename T>
bool addUnique(Vector<T>& list, const T& value) {
    // A repeated group leaves the list untouched, so it appears once and keeps the place of its
    // first add.
    if (Internal::contains(list, value)) return false;
    list.push_back(value);
    return true;
}

} // namespace

CollisionGroupSet::CollisionGroupSet() = default;
CollisionGroupSet::~CollisionGroupSet() = default;

bool CollisionGroupSet::add(UInt32 id) {
    return addUnique(ids_, id);
}

bool CollisionGroupSet::add(const Name& name) {
    return addUnique(names_, name);
}

bool CollisionGroupSet::remove(UInt32 id) {
    return Internal::erase(ids_, id);
}

bool CollisionGroupSet::remove(const Name& name) {
    return Internal::erase(names_, name);
}

bool CollisionGroupSet::hasGroup(UInt32 id) const {
    return Internal::contains(ids_, id);
}

bool CollisionGroupSet::hasGroup(const Name& name) const {
    return Internal::contains(names_, name);
}

} // namespace zan::Physics
