/*
 * Gives the gear's row a target of 0 and the viscous compliance, so rates are coupled but angle
 * drift is not corrected.
 */
#include "zanDriveTrain/SlipGear.h"

#include "zan/DynamicsSystem.h"

namespace zanDriveTrain {

SlipGear::SlipGear(zan::Real ratio) : Gear(ratio), viscousCompliance_(zan::DynamicsSystem::DEFAULT_COMPLIANCE) {}

SlipGear::~SlipGear() = default;

void SlipGear::rowTargetAndCompliance(zan::Real, zan::Real& target, zan::Real& compliance) const {
    target = 0;
    compliance = viscousCompliance_;
}

} // namespace zanDriveTrain
