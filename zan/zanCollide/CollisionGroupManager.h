#pragma once
// Which pairs of collision groups may touch. A pair is unordered; a group
// may be paired with itself. Groups known by number and groups known by name
// are separate.

#include "zanCollide/CollisionGroupSet.h"
#include "zanCollide/DisabledCollisionsState.h"

#include <set>
#include <string>
#include <utility>

namespace zanCollide {

class CollisionGroupManager {
public:
    CollisionGroupManager();
    virtual ~CollisionGroupManager();

    void setEnablePair(zan::UInt32 group1, zan::UInt32 group2, bool enable);
    void setEnablePair(const zan::Name& group1, const zan::Name& group2, bool enable);
    bool getEnablePair(zan::UInt32 group1, zan::UInt32 group2) const;
    bool getEnablePair(const zan::Name& group1, const zan::Name& group2) const;
    DisabledCollisionsState findDisabledCollisionsState() const;

    // False when some group of `a` and some group of `b` form a disabled pair.
    bool canCollide(const zan::Physics::CollisionGroupSet* a, const zan::Physics::CollisionGroupSet* b) const;

    static bool hasGroup(const zan::Physics::CollisionGroupSet* set, zan::UInt32 id);
    static bool hasGroup(const zan::Physics::CollisionGroupSet* set, const zan::Name& name);

private:
    zan::Vector<DisabledCollisionsState::IdPair> disabledIds_;
    zan::Vector<DisabledCollisionsState::NamePair> disabledNames_;
    std::set<std::pair<zan::UInt32, zan::UInt32>> idLookup_;
    std::set<std::pair<std::string, std::string>> nameLookup_;
};

} // namespace zanCollide
