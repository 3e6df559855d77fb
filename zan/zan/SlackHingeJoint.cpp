/*
 * Hands both bodies and their frames to Hinge; the slack is three distances and one angle shared
 * by all axes.
 */
#include "zan/SlackHingeJoint.h"

namespace zan {

SlackHingeJoint::SlackHingeJoint(RigidBody* body1, Frame* frame1, RigidBody* body2, Frame* frame2) : Hinge(body1, frame1, body2, frame2) {}

SlackHingeJoint::~SlackHingeJoint() = default;

void SlackHingeJoint::setSlackParameters(const Vec3& distances, Real angle) {
    distances_ = distances;
    angle_ = angle;
}

} // namespace zan
