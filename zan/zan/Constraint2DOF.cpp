/*
 * Sets up two degrees of freedom alike, each with one angle shared by its motor, range, lock and
 * friction controller. Position reads update the chosen angle first; speed reads return its rate
 * without updating it.
 */
#include "zan/Constraint2DOF.h"

namespace zan {

// The braced list is evaluated left to right, so the first angle joins the pair before the second.
Constraint2DOF::Constraint2DOF(RigidBody* body1, Frame* frame1, RigidBody* body2, Frame* frame2, Angle::Type first,
                               Angle::Type second)
    : Constraint(body1, frame1, body2, frame2), dofs_{makeDof(first, 0), makeDof(second, 1)} {}

Constraint2DOF::~Constraint2DOF() = default;

// Runs while dofs_ is still being initialised, so it may use only the finished base class and its
// local Dof.
Constraint2DOF::Dof Constraint2DOF::makeDof(Angle::Type type, int index) {
    Dof d;
    d.angle = getAttachmentPair()->addAngle(type);
    ConstraintAngleBasedData data(getAttachmentPair(), d.angle.get());
    d.motor = new TargetSpeedController(data);
    d.range = new RangeController(data);
    d.lock = new LockController(data);
    d.friction = new FrictionController(data);
    addBuiltInController(d.motor.get(), index);
    addBuiltInController(d.range.get(), index);
    addBuiltInController(d.lock.get(), index);
    addBuiltInController(d.friction.get(), index);
    d.angle->update();
    return d;
}

Real Constraint2DOF::getAngle(DOF dof) const {
    dofs_[dof].angle->update();
    return dofs_[dof].angle->getValue();
}

Real Constraint2DOF::getCurrentSpeed(DOF dof) const {
    return dofs_[dof].angle->getRate();
}

} // namespace zan
