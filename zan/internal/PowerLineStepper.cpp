/*
 * Runs the solver's prepare and drive stages before integration and its finish after it,
 * remembering the drives used so that their ODE parts can be released at the end.
 */
#include "internal/PowerLineStepper.h"

#include "internal/ActuatorDrive.h"
#include "zanPowerLine/PowerLine.h"
#include "zanSDK/Simulation.h"

#include <algorithm>

namespace zan::Internal {

PowerLineStepper::PowerLineStepper(zanPowerLine::PowerLine* line, zanSDK::Simulation* simulation)
    : line_(line), simulation_(simulation) {}

PowerLineStepper::~PowerLineStepper() {
    // Drives destroyed earlier read as null and are skipped.
    for (const observer_ptr<ActuatorDrive>& drive : drives_)
        if (drive) drive->releaseOde();
}

void PowerLineStepper::preIntegrate(const TimeStamp& time) {
    // Cleared first, so that when the power line is gone postIntegrate() does nothing.
    prepared_ = false;
    if (!line_) return;
    drives_.erase(std::remove_if(drives_.begin(), drives_.end(),
                                 [](const observer_ptr<ActuatorDrive>& d) { return !d; }),
                  drives_.end());
    solver_.prepare(*line_, simulation_, time, simulation_->getIntegrationStep());
    for (ActuatorDrive* drive : solver_.driveJoints(simulation_)) {
        // Each drive is listed once and stays listed when a later step does not use it, so the
        // destructor still reaches it.
        auto known = std::find_if(drives_.begin(), drives_.end(),
                                  [drive](const observer_ptr<ActuatorDrive>& d) { return d.get() == drive; });
        if (known == drives_.end()) drives_.push_back(drive);
    }
    prepared_ = true;
}

void PowerLineStepper::postIntegrate(const TimeStamp&) {
    if (!prepared_) return;
    prepared_ = false;
    solver_.finish();
}

} // namespace zan::Internal
