#pragma once
// Runs a suction gripper's cups inside its simulation's step, right before
// ODE's step.

#include "zan/observer_ptr.h"
#include "zanSDK/StepHook.h"

namespace zanModel {
class SuctionGripper;
}
namespace zanSDK {
class Simulation;
}

namespace zan::Internal {

class SuctionStepper : public zanSDK::StepHook {
public:
    SuctionStepper(zanModel::SuctionGripper* gripper, zanSDK::Simulation* simulation);

    void preIntegrate(const TimeStamp& time) override;

protected:
    ~SuctionStepper() override;

private:
    observer_ptr<zanModel::SuctionGripper> gripper_;
    zanSDK::Simulation* simulation_;
};

} // namespace zan::Internal
