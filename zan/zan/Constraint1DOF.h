#pragma once
// A constraint with one free degree of freedom and its four built-in
// controllers, which start disabled and unnamed.

#include "zan/Constraint.h"
#include "zan/FrictionController.h"
#include "zan/LockController.h"
#include "zan/RangeController.h"
#include "zan/TargetSpeedController.h"

namespace zan {

class Constraint1DOF : public Constraint {
public:
    TargetSpeedController* getMotor1D() const { return motor_.get(); }
    RangeController* getRange1D() const { return range_.get(); }
    LockController* getLock1D() const { return lock_.get(); }
    FrictionController* getFrictionController() const { return friction_.get(); }

    // The degree of freedom's current value and rate.
    Real getAngle() const;
    Real getCurrentSpeed() const;

protected:
    Constraint1DOF(RigidBody* body1, Frame* frame1, RigidBody* body2, Frame* frame2, Angle::Type type);
    ~Constraint1DOF() override;

private:
    AngleRef angle_;
    ref_ptr<TargetSpeedController> motor_;
    ref_ptr<RangeController> range_;
    ref_ptr<LockController> lock_;
    ref_ptr<FrictionController> friction_;
};

} // namespace zan
