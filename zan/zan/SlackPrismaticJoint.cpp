/*
 * Hands both bodies and their frames to Prismatic; the slack is a distance for x and for y, plus
 * one angle.
 */
#include "zan/SlackPrismaticJoint.h"

namespace zan {

SlackPrismaticJoint::SlackPrismaticJoint(RigidBody* body1, Frame* frame1, RigidBody* body2, Frame* frame2) : Prismatic(body1, frame1, body2, frame2) {}

SlackPrismaticJoint::~SlackPrismaticJoint() = default;

void SlackPrismaticJoint::setSlackParameters(const Vec2& distances, Real angle) {
    distances_ = distances;
    angle_ = angle;
}

} // namespace zan
