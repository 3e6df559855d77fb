/*
 * Hands out its joint coupling only if the joint turns; otherwise null, which leaves a plain
 * rotational unit.
 */
#include "zanPowerLine/RotationalActuator.h"

namespace zanPowerLine {

RotationalActuator::RotationalActuator(zan::Constraint1DOF* joint)
    : coupling_(joint, zan::Angle::ROTATIONAL, "rotational") {}

RotationalActuator::~RotationalActuator() = default;

zan::Internal::JointCoupling* RotationalActuator::getJointCoupling() const {
    return coupling_.isValid() ? &coupling_ : nullptr;
}

} // namespace zanPowerLine
