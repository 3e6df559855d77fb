#pragma once

// The engine classes' members that the engine module writes itself:
// adding and removing a simulation's listeners written in Python, its last
// release, steps without the interpreter lock, reads of what it holds, and
// the setters that refuse a value with a ValueError that names it. Needs
// the wrapper's Swig::Director.

#include <mutex>
#include <string>
#include <type_traits>

#include "python/glue/Refusal.h"
#include "python/glue/interpreter/PythonText.h"
#include "python/glue/interpreter/StepLoop.h"
#include "python/glue/wrapper/ScriptListeners.h"
#include "zan/RigidBody.h"
#include "zan/TargetSpeedController.h"
#include "zanSDK/Simulation.h"
#include "zanSDK/SimulationMutex.h"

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

// What the simulation holds, read whole: another thread's change waits.
// The copy is made under the lock.
template <typename Read>
auto zanReadWhole(const zanSDK::Simulation* simulation, Read read) -> std::decay_t<decltype((simulation->*read)())> {
    const std::lock_guard<zanSDK::SimulationMutex> hold(simulation->getMutex());
    return (simulation->*read)();
}

void zanSetTimeStamp(zanSDK::Simulation* simulation, zan::TimeStamp time) {
    if (!simulation->setTimeStamp(time)) {
        throw KorvoGlue::Refusal(KorvoGlue::Refusal::Kind::Value, "setTimeStamp: the time " +
                                                                      KorvoGlue::PythonText::repr(time) +
                                                                      " is not a finite number");
    }
}

void zanSetUniformGravity(zanSDK::Simulation* simulation, const zan::Vec3& gravity) {
    using KorvoGlue::PythonText;
    if (!simulation->setUniformGravity(gravity)) {
        throw KorvoGlue::Refusal(KorvoGlue::Refusal::Kind::Value,
                                 "setUniformGravity: the gravity (" + PythonText::repr(gravity[0]) + ", " +
                                     PythonText::repr(gravity[1]) + ", " + PythonText::repr(gravity[2]) +
                                     ") is not a finite vector");
    }
}

void zanSetMotionControl(zan::RigidBody* body, int control) {
    if (!body->setMotionControl(control)) {
        throw KorvoGlue::Refusal(KorvoGlue::Refusal::Kind::Value,
                                 "setMotionControl: " + std::to_string(control) +
                                     " is not a motion control: STATIC (1), KINEMATICS (2) or DYNAMICS (3)");
    }
}

void zanSetSpeed(zan::TargetSpeedController* controller, double speed) {
    using KorvoGlue::PythonText;
    if (!controller->setSpeed(speed)) {
        throw KorvoGlue::Refusal(KorvoGlue::Refusal::Kind::Value,
                                 "setSpeed: the speed " + PythonText::repr(speed) +
                                     " is not a finite speed of at most " + PythonText::repr(zan::MaxSpeed));
    }
}

}  // namespace
