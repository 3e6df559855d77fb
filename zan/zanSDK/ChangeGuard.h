#pragma once
// The locks that one change of an object a simulation may hold takes before
// it changes anything, in the order SimulationMutex gives: the lock of the
// simulation the object is in, if any, and the object's own; for a change
// that gives the object a second one or takes it away, that one's
// simulation and lock as well. When another thread moved an object between
// simulations while this one waited, the locks are given back and taken
// again, so that while the guard lives each object stays in the simulation
// it was found in, and a change cannot see an object half moved.

#include "zanSDK/SimulationMembership.h"
#include "zanSDK/SimulationMutex.h"

#include <atomic>
#include <mutex>

namespace zanSDK {

class ChangeGuard {
public:
    explicit ChangeGuard(const SimulationMembership& object);
    // `other` given to the object or taken from it. Its lock comes after the
    // object's; for an assembly not yet below the object (`otherBelow`
    // false) it is only tried, and on failure the guard lets go of all and
    // starts again once that lock was free.
    ChangeGuard(const SimulationMembership& object, const SimulationMembership& other, bool otherBelow = true);
    // A geometry given to the object or taken from it: it has no lock of its
    // own, so only the simulation it is in is held.
    ChangeGuard(const SimulationMembership& object, const std::atomic<Simulation*>& otherIn);
    ChangeGuard(ChangeGuard&&) = default;
    ChangeGuard& operator=(ChangeGuard&&) = default;

    // The object's simulation, held; null for none.
    Simulation* simulation() const { return simulation_; }

private:
    void take(const SimulationMembership& object, const std::atomic<Simulation*>* otherIn, SimulationMutex* otherLock,
              bool otherBelow);
    void release();

    Simulation* simulation_ = nullptr;
    // The simulations' locks, then the object's and the other's.
    std::unique_lock<SimulationMutex> locks_[4];
};

} // namespace zanSDK
