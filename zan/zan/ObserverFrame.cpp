/*
 * Reports the motion of a frame hung on a rigid body's frame. World values come from the body's
 * motion, carried from its centre of mass to this frame's position; without a body they are zero.
 * The relative getters subtract the reference's motion, including what its turning causes, while
 * still in world axes, and inAxesOf turns the result into the reference's axes last.
 */
#include "zan/ObserverFrame.h"

#include "zan/RigidBody.h"

namespace zan {

ObserverFrame::ObserverFrame(RigidBody* body, const AffineMatrix4x4& transform)
    : frame_(new Frame(transform)), body_(body) {
    // Makes the transform local to the body's frame; without a parent it is the world transform.
    if (body) frame_->setParent(body->getFrame());
}

ObserverFrame::ObserverFrame(const Name& name, RigidBody* body, const AffineMatrix4x4& transform)
    : ObserverFrame(body, transform) {
    setName(name);
}

ObserverFrame::~ObserverFrame() = default;

RigidBody* ObserverFrame::getRigidBody() const {
    return body_.get();
}

Vec3 ObserverFrame::inAxesOf(const ObserverFrame* reference, const Vec3& world) {
    if (!reference) return world;
    // The transpose undoes the reference's rotation. If its x axis points along world y, world (0,
    // 1, 0) becomes (1, 0, 0).
    return world * reference->getTransform().get3x3().transpose();
}

Vec3 ObserverFrame::getPosition() const {
    return frame_->getTranslate();
}

Quat ObserverFrame::getRotation() const {
    return frame_->getRotate();
}

Vec3 ObserverFrame::getVelocity() const {
    const RigidBody* body = getRigidBody();
    return body ? body->getPointVelocity(getPosition()) : Vec3();
}

Vec3 ObserverFrame::getAngularVelocity() const {
    const RigidBody* body = getRigidBody();
    return body ? body->getAngularVelocity() : Vec3();
}

Vec3 ObserverFrame::getAcceleration() const {
    const RigidBody* body = getRigidBody();
    if (!body) return Vec3();
    Vec3 r = getPosition() - body->getCmPosition();
    Vec3 w = body->getAngularVelocity();
    // Acceleration of a point on a rigid body: the centre's, the part from angular acceleration,
    // and the pull towards the axis. With w = (0, 0, 2) and r = (3, 0, 0) the last term is (-12,
    // 0, 0).
    return body->getAcceleration() + (body->getAngularAcceleration() ^ r) + (w ^ (w ^ r));
}

Vec3 ObserverFrame::getAngularAcceleration() const {
    const RigidBody* body = getRigidBody();
    return body ? body->getAngularAcceleration() : Vec3();
}

Vec3 ObserverFrame::getRelativePosition(const ObserverFrame* reference) const {
    Vec3 origin = reference ? reference->getPosition() : Vec3();
    return inAxesOf(reference, getPosition() - origin);
}

Quat ObserverFrame::getRelativeRotation(const ObserverFrame* reference) const {
    // The relative rotation followed by the reference's gives this frame's own rotation.
    return reference ? getRotation() * reference->getRotation().inverse() : getRotation();
}

Vec3 ObserverFrame::getRelativeVelocity(const ObserverFrame* reference) const {
    if (!reference) return getVelocity();
    Vec3 r = getPosition() - reference->getPosition();
    // Takes off the velocity that a point fixed to the reference would have here, so two frames on
    // the same body show zero however it spins.
    Vec3 v = getVelocity() - reference->getVelocity() - (reference->getAngularVelocity() ^ r);
    return inAxesOf(reference, v);
}

Vec3 ObserverFrame::getRelativeAngularVelocity(const ObserverFrame* reference) const {
    Vec3 w = getAngularVelocity() - (reference ? reference->getAngularVelocity() : Vec3());
    return inAxesOf(reference, w);
}

Vec3 ObserverFrame::getRelativeAcceleration(const ObserverFrame* reference) const {
    if (!reference) return getAcceleration();
    Vec3 r = getPosition() - reference->getPosition();
    Vec3 w = reference->getAngularVelocity();
    Vec3 vRel = getVelocity() - reference->getVelocity() - (w ^ r);
    // The terms taken off are the reference's own acceleration, the Coriolis term 2 w ^ vRel, the
    // one from its angular acceleration, and the centripetal one. vRel must still be in world axes
    // here.
    Vec3 a = getAcceleration() - reference->getAcceleration() - ((w ^ vRel) * 2) -
             (reference->getAngularAcceleration() ^ r) - (w ^ (w ^ r));
    return inAxesOf(reference, a);
}

Vec3 ObserverFrame::getRelativeAngularAcceleration(const ObserverFrame* reference) const {
    if (!reference) return getAngularAcceleration();
    Vec3 w = reference->getAngularVelocity();
    // The cross product accounts for the reference's axes turning while the relative angular
    // velocity is measured in them.
    Vec3 alpha = getAngularAcceleration() - reference->getAngularAcceleration() - (w ^ (getAngularVelocity() - w));
    return inAxesOf(reference, alpha);
}

} // namespace zan
