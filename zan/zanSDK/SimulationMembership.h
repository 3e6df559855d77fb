#pragma once
// Which simulation an object is in, and the lock that every change of the
// object takes (see ChangeGuard): assemblies, rigid bodies and merged bodies
// have one each. The simulation is set only while both its own lock and this
// one are held, so that whoever holds either reads it steadily.

#include "zanSDK/SimulationMutex.h"

#include <atomic>

namespace zanSDK {

class Simulation;

class SimulationMembership {
public:
    SimulationMembership() = default;
    SimulationMembership(const SimulationMembership&) = delete;
    SimulationMembership& operator=(const SimulationMembership&) = delete;

    Simulation* simulation() const { return simulation_; }
    const std::atomic<Simulation*>& place() const { return simulation_; }
    // With the simulation's lock (the one joined or left) and lock() held.
    void setSimulation(Simulation* simulation) { simulation_ = simulation; }
    SimulationMutex& lock() const { return lock_; }

private:
    std::atomic<Simulation*> simulation_{nullptr};
    mutable SimulationMutex lock_;
};

} // namespace zanSDK
