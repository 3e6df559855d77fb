/*
 * Groups an angle with its controllers per degree of freedom, so that one DOF value picks the
 * matching set in each accessor. The constructor fills both groups through the same helper, and
 * derived joints choose only the two angle types.
 */
#pragma once
// A constraint with two free degrees of freedom, each with its four built-in
// controllers, which start disabled and unnamed.

#include "zan/Constraint.h"
#include "zan/FrictionController.h"
#include "zan/LockController.h"
#include "zan/RangeController.h"
#include "zan/TargetSpeedController.h"

namespace zan {

class Constraint2DOF : public Constraint {
public:
    // These values index dofs_ directly and without a bounds check, so they must match its two
    // elements.
    enum DOF { FIRST = 0, SECOND = 1 };

    TargetSpeedController* getMotor1D(DOF dof) const { return dofs_[dof].motor.get(); }
    RangeController* getRange1D(DOF dof) const { return dofs_[dof].range.get(); }
    LockController* getLock1D(DOF dof) const { return dofs_[dof].lock.get(); }
    FrictionController* getFrictionController(DOF dof) const { return dofs_[dof].friction.get(); }

    Real getAngle(DOF dof) const;
    Real getCurrentSpeed(DOF dof) const;

protected:
    Constraint2DOF(RigidBody* body1, Frame* frame1, RigidBody* body2, Frame* frame2, Angle::Type first,
                   Angle::Type second);
    ~Constraint2DOF() override;

private:
    struct Dof {
        AngleRef angle;
        ref_ptr<TargetSpeedController> motor;
        ref_ptr<RangeController> range;
        ref_ptr<LockController> lock;
        ref_ptr<FrictionController> friction;
    };

    // `index` is the degree of freedom the controllers are registered under, so it must equal the
    // position the result takes in dofs_.
    Dof makeDof(Angle::Type type, int index);

    Dof dofs_[2];
};

} // namespace zan
