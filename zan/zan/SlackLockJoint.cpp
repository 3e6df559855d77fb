/*
 * Hands both bodies and their frames to LockJoint; the slack is one distance per axis and a single
 * angle.
 */
#include "zan/SlackLockJoint.h"

namespace zan {

SlackLockJoint::SlackLockJoint(RigidBody* body1, Frame* frame1, RigidBody* body2, Frame* frame2) : LockJoint(body1, frame1, body2, frame2) {}

SlackLockJoint::~SlackLockJoint() = default;

void SlackLockJoint::setSlackParameters(const Vec3& distances, Real angle) {
    distances_ = distances;
    angle_ = angle;
}

} // namespace zan
