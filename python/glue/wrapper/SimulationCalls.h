#pragma once

// The simulation's members that the engine module writes itself: adding
// and removing listeners written in Python, its last release, and steps
// without the interpreter lock. Needs the wrapper's Swig::Director.

#include "python/glue/interpreter/StepLoop.h"
#include "python/glue/wrapper/ScriptListeners.h"
#include "zanSDK/Simulation.h"

namespace {

bool addListener(zanSDK::Simulation* simulation, zanSDK::EventListener* listener, int priority) {
    return ScriptListeners::hold(simulation->add(listener, priority), listener);
}

bool removeListener(zanSDK::Simulation* simulation, zanSDK::EventListener* listener) {
    return ScriptListeners::release(listener,
                                    [simulation](zanSDK::EventListener* held) { return simulation->remove(held); });
}

void releaseSimulation(zanSDK::Simulation* simulation) {
    ScriptListeners::releaseHolder(
        simulation, simulation ? simulation->getEventListeners() : zan::Vector<zanSDK::EventListenerRef>(),
        [simulation](zanSDK::EventListener* held) { return simulation->remove(held); });
}

// Steps `count` times without the interpreter lock (KorvoGlue::StepLoop).
bool zanStepForward(zanSDK::Simulation* simulation, int count) {
    return KorvoGlue::StepLoop::run(count, [simulation] { return simulation->stepForward(); });
}

}  // namespace
