/*
 * Keeps the disabled pairs of collision groups and answers whether two group sets may touch. A
 * pair counts as enabled until it is disabled. Each kind of pair is held twice: a list in the
 * order of disabling, which is handed out as a state, and a sorted set for quick lookup. Changes
 * to both go through setPair, which keeps them in step.
 */
#include "zanCollide/CollisionGroupManager.h"

#include <algorithm>

namespace zanCollide {
namespace {

template <typename T>
std::pair<T, T> ordered(const T& a, const T& b) {
    // Gives a pair one form, smaller value first: (5, 2) and (2, 5) both become (2, 5) and share
    // one lookup entry.
    return b < a ? std::make_pair(b, a) : std::make_pair(a, b);
}

// Records or forgets one pair in both the ordered list and the lookup set.
template <typename Value, typename Key>
void setPair(zan::Vector<std::pair<Value, Value>>& list, std::set<std::pair<Key, Key>>& lookup,
             const Value& a, const Value& b, const std::pair<Key, Key>& key, bool enable) {
    // Nothing happens unless the state really changes, so disabling a pair twice still leaves one
    // list entry for a later enable to remove.
    bool disabled = lookup.count(key) != 0;
    if (!enable && !disabled) {
        lookup.insert(key);
        list.emplace_back(a, b);
    } else if (enable && disabled) {
        lookup.erase(key);
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const std::pair<Value, Value>& p) {
                                      // The list holds pairs as the caller gave them, so both
                                      // orders are tried: enabling (2, 5) must also remove a
                                      // stored (5, 2).
                                      return (p.first == a && p.second == b) || (p.first == b && p.second == a);
                                  }),
                   list.end());
    }
}

} // namespace

CollisionGroupManager::CollisionGroupManager() = default;
CollisionGroupManager::~CollisionGroupManager() = default;

void CollisionGroupManager::setEnablePair(zan::UInt32 group1, zan::UInt32 group2, bool enable) {
    setPair(disabledIds_, idLookup_, group1, group2, ordered(group1, group2), enable);
}

void CollisionGroupManager::setEnablePair(const zan::Name& group1, const zan::Name& group2, bool enable) {
    setPair(disabledNames_, nameLookup_, group1, group2, ordered(group1.str(), group2.str()), enable);
}

bool CollisionGroupManager::getEnablePair(zan::UInt32 group1, zan::UInt32 group2) const {
    return idLookup_.count(ordered(group1, group2)) == 0;
}

bool CollisionGroupManager::getEnablePair(const zan::Name& group1, const zan::Name& group2) const {
    return nameLookup_.count(ordered(group1.str(), group2.str())) == 0;
}

DisabledCollisionsState CollisionGroupManager::findDisabledCollisionsState() const {
    // The state receives copies of the lists, so later changes here do not reach it.
    return DisabledCollisionsState(disabledIds_, disabledNames_);
}

bool CollisionGroupManager::canCollide(const zan::Physics::CollisionGroupSet* a,
                                       const zan::Physics::CollisionGroupSet* b) const {
    // A missing set belongs to no group, so no disabled pair can apply to it.
    if (!a || !b) return true;
    // Without disabled pairs of this kind, the lookup for each combination of groups is skipped.
    if (!idLookup_.empty()) {
        for (zan::UInt32 i : a->getIds())
            for (zan::UInt32 j : b->getIds())
                if (!getEnablePair(i, j)) return false;
    }
    if (!nameLookup_.empty()) {
        for (const zan::Name& i : a->getNames())
            for (const zan::Name& j : b->getNames())
                if (!getEnablePair(i, j)) return false;
    }
    return true;
}

bool CollisionGroupManager::hasGroup(const zan::Physics::CollisionGroupSet* set, zan::UInt32 id) {
    return set && set->hasGroup(id);
}

bool CollisionGroupManager::hasGroup(const zan::Physics::CollisionGroupSet* set, const zan::Name& name) {
    return set && set->hasGroup(name);
}

} // namespace zanCollide
