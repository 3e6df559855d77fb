/*
 * Hands both bodies and their frames to CylindricalJoint; the slack is two distances, for x and y,
 * and one angle.
 */
#include "zan/SlackCylindricalJoint.h"

namespace zan {

SlackCylindricalJoint::SlackCylindricalJoint(RigidBody* body1, Frame* frame1, RigidBody* body2, Frame* frame2) : CylindricalJoint(body1, frame1, body2, frame2) {}

SlackCylindricalJoint::~SlackCylindricalJoint() = default;

void SlackCylindricalJoint::setSlackParameters(const Vec2& distances, Real angle) {
    distances_ = distances;
    angle_ = angle;
}

} // namespace zan
