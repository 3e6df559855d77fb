#pragma once
// Runs a suction gripper's cups inside its simulation's step, before its
// collision detection: a cup that seals holds, and one that leaks lets go,
// in that very step.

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

    void beforeCollide(const TimeStamp& time) override;

protected:
    ~SuctionStepper() override;

private:
    observer_ptr<zanModel::SuctionGripper> gripper_;
    zanSDK::Simulation* simulation_;
};

} // namespace zan::Internal
