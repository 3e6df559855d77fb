#pragma once
// Steps a power line inside its simulation's step, around ODE's
// integration. The simulation holds the stepper; the power line only
// watches it, so the stepper goes, and takes its ODE motors out of the
// world, when the simulation drops it.

#include "internal/PowerLineSolver.h"
#include "zan/observer_ptr.h"
#include "zanSDK/StepHook.h"

#include <vector>

namespace zanPowerLine {
class PowerLine;
}

namespace zan::Internal {

class PowerLineStepper : public zanSDK::StepHook {
public:
    PowerLineStepper(zanPowerLine::PowerLine* line, zanSDK::Simulation* simulation);

    void preIntegrate(const TimeStamp& time) override;
    void postIntegrate(const TimeStamp& time) override;

protected:
    ~PowerLineStepper() override;

private:
    observer_ptr<zanPowerLine::PowerLine> line_;
    zanSDK::Simulation* simulation_;
    PowerLineSolver solver_;
    bool prepared_ = false;
    std::vector<observer_ptr<ActuatorDrive>> drives_;
};

} // namespace zan::Internal
