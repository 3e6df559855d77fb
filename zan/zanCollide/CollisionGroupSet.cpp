#include "zanCollide/CollisionGroupSet.h"

#include <algorithm>

namespace zan::Physics {
namespace {

template <typename T>
bool addUnique(Vector<T>& list, const T& value) {
    if (std::find(list.begin(), list.end(), value) != list.end()) return false;
    list.push_back(value);
    return true;
}

template <typename T>
bool removeValue(Vector<T>& list, const T& value) {
    auto it = std::find(list.begin(), list.end(), value);
    if (it == list.end()) return false;
    list.erase(it);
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
    return removeValue(ids_, id);
}

bool CollisionGroupSet::remove(const Name& name) {
    return removeValue(names_, name);
}

bool CollisionGroupSet::hasGroup(UInt32 id) const {
    return std::find(ids_.begin(), ids_.end(), id) != ids_.end();
}

bool CollisionGroupSet::hasGroup(const Name& name) const {
    return std::find(names_.begin(), names_.end(), name) != names_.end();
}

} // namespace zan::Physics
