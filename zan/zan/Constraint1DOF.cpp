/*
 * Puts one angle on the attachment pair and shares it among four controllers, all registered under
 * degree of freedom 0. Reading the position refreshes that angle first, while reading the speed
 * returns its rate without an update.
 */
#include "zan/Constraint1DOF.h"

namespace zan {

Constraint1DOF::Constraint1DOF(RigidBody* body1, Frame* frame1, RigidBody* body2, Frame* frame2, Angle::Type type)
    : Constraint(body1, frame1, body2, frame2), angle_(getAttachmentPair()->addAngle(type)) {
    // The pair comes from the base class, which is complete by now, and angle_ is already set by
    // the initialiser list.
    ConstraintAngleBasedData data(getAttachmentPair(), angle_.get());
    motor_ = new TargetSpeedController(data);
    range_ = new RangeController(data);
    lock_ = new LockController(data);
    friction_ = new FrictionController(data);
    addBuiltInController(motor_.get(), 0);
    addBuiltInController(range_.get(), 0);
    addBuiltInController(lock_.get(), 0);
    addBuiltInController(friction_.get(), 0);
    angle_->update();
}

Constraint1DOF::~Constraint1DOF() = default;

Real Constraint1DOF::getAngle() const {
    angle_->update();
    return angle_->getValue();
}

Real Constraint1DOF::getCurrentSpeed() const {
    return angle_->getRate();
}

} // namespace zan
