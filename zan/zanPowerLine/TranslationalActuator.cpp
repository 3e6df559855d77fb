/*
 * Hands out its joint coupling only if the joint slides; otherwise null, which leaves a plain
 * translational unit.
 */
#include "zanPowerLine/TranslationalActuator.h"

namespace zanPowerLine {

TranslationalActuator::TranslationalActuator(zan::Constraint1DOF* joint)
    : coupling_(joint, zan::Angle::TRANSLATIONAL, "translational") {}

TranslationalActuator::~TranslationalActuator() = default;

zan::Internal::JointCoupling* TranslationalActuator::getJointCoupling() const {
    return coupling_.isValid() ? &coupling_ : nullptr;
}

} // namespace zanPowerLine
