#pragma once
// Couples a joint that turns (a hinge) to the power line. The actuator is
// its own input shaft: a rotational unit whose angular velocity the joint
// follows, and which feels the joint's load.

#include "zan/Constraint1DOF.h"
#include "zanPowerLine/JointCoupling.h"
#include "zanPowerLine/RotationalUnit.h"

namespace zanPowerLine {

class RotationalActuator : public RotationalUnit {
public:
    // A joint that does not turn (or null) is logged; the actuator is then a
    // plain rotational unit.
    explicit RotationalActuator(zan::Constraint1DOF* joint);

    RotationalUnit* getInputShaft() { return this; }
    zan::Constraint1DOF* getConstraint() const { return coupling_.getJoint(); }
    // The torque the joint put on the shaft in the last step.
    zan::Real getJointLoad() const { return coupling_.getLoad(); }

    zan::Internal::JointCoupling* getJointCoupling() const override;

protected:
    ~RotationalActuator() override;

private:
    mutable zan::Internal::JointCoupling coupling_;
};

} // namespace zanPowerLine
