/*
 * Passes the hook before collision detection on to the gripper's cup update, and does nothing when
 * there is no gripper.
 */
#include "internal/SuctionStepper.h"

#include "zanModel/SuctionGripper.h"

namespace zan::Internal {

SuctionStepper::SuctionStepper(zanModel::SuctionGripper* gripper, zanSDK::Simulation* simulation)
    : gripper_(gripper), simulation_(simulation) {}

SuctionStepper::~SuctionStepper() = default;

void SuctionStepper::beforeCollide(const TimeStamp&) {
    if (gripper_) gripper_->updateCups(simulation_);
}

} // namespace zan::Internal
