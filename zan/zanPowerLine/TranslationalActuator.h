#pragma once
// Couples a joint that slides (a prismatic joint) to the power line. The
// actuator is its own input rod: a translational unit whose velocity the
// joint follows, and which feels the joint's load.

#include "zan/Constraint1DOF.h"
#include "zanPowerLine/JointCoupling.h"
#include "zanPowerLine/TranslationalUnit.h"

namespace zanPowerLine {

class TranslationalActuator : public TranslationalUnit {
public:
    // A joint that does not slide (or null) is logged; the actuator is then
    // a plain translational unit.
    explicit TranslationalActuator(zan::Constraint1DOF* joint);

    TranslationalUnit* getInputRod() { return this; }
    zan::Constraint1DOF* getConstraint() const { return coupling_.getJoint(); }
    // The force the joint put on the rod in the last step.
    zan::Real getJointLoad() const { return coupling_.getLoad(); }

    zan::Internal::JointCoupling* getJointCoupling() const override;

protected:
    ~TranslationalActuator() override;

private:
    mutable zan::Internal::JointCoupling coupling_;
};

} // namespace zanPowerLine
