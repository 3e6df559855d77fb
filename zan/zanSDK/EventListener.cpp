/*
 * Stores a listener's event mask and, through an observer pointer, the simulation it is given.
 */
#include "zanSDK/EventListener.h"

#include "zanSDK/Simulation.h"

namespace zanSDK {

EventListener::EventListener(int mask) : mask_(mask) {}

EventListener::~EventListener() = default;

void EventListener::setSimulation(Simulation* simulation) {
    simulation_ = simulation;
}

} // namespace zanSDK
