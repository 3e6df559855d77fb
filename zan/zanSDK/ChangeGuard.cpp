/*
 * Takes up to four locks for one change, simulations first, then the object's and the other's.
 * Which simulations to lock is read before their locks are held, so take checks the answer again
 * once it has them and starts over if it changed.
 */
#include "zanSDK/ChangeGuard.h"

#include "zanSDK/Simulation.h"

#include <functional>
#include <utility>

namespace zanSDK {

ChangeGuard::ChangeGuard(const SimulationMembership& object) {
    take(object, nullptr, nullptr, true);
}

ChangeGuard::ChangeGuard(const SimulationMembership& object, const SimulationMembership& other, bool otherBelow) {
    take(object, &other.place(), &other.lock(), otherBelow);
}

ChangeGuard::ChangeGuard(const SimulationMembership& object, const std::atomic<Simulation*>& otherIn) {
    take(object, &otherIn, nullptr, true);
}

void ChangeGuard::take(const SimulationMembership& object, const std::atomic<Simulation*>* otherIn,
                       SimulationMutex* otherLock, bool otherBelow) {
    for (;;) {
        Simulation* const mine = object.simulation();
        Simulation* const others = otherIn ? otherIn->load() : nullptr;
        Simulation* first = mine ? mine : others;
        // Null when both are in the same simulation, whose lock is then taken once.
        Simulation* second = mine && others != mine ? others : nullptr;
        // Ordered by address, so two threads that need the same two simulations lock them in the
        // same order and cannot block each other.
        if (second && std::less<Simulation*>()(second, first)) std::swap(first, second);
        if (first) locks_[0] = std::unique_lock<SimulationMutex>(first->getMutex());
        if (second) locks_[1] = std::unique_lock<SimulationMutex>(second->getMutex());
        locks_[2] = std::unique_lock<SimulationMutex>(object.lock());
        if (otherLock && otherBelow) locks_[3] = std::unique_lock<SimulationMutex>(*otherLock);
        if (otherLock && !otherBelow) {
            locks_[3] = std::unique_lock<SimulationMutex>(*otherLock, std::try_to_lock);
            if (!locks_[3]) {
                // Holding nothing, wait for whoever has it, then start again.
                release();
                otherLock->lock();
                otherLock->unlock();
                continue;
            }
        }
        if (object.simulation() == mine && (!otherIn || otherIn->load() == others)) {
            simulation_ = mine;
            return;
        }
        release();
    }
}

// Unlocks in reverse order and skips the slots this attempt did not fill.
void ChangeGuard::release() {
    for (int i = 3; i >= 0; --i)
        if (locks_[i]) locks_[i].unlock();
}

} // namespace zanSDK
