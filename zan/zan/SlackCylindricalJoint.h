#pragma once
// A cylindrical joint with free play along x and y and about all axes. The slack is stored;
// the joint acts as one without slack.

#include "zan/CylindricalJoint.h"
#include "zan/SlackParameters.h"
#include "zan/Vec2.h"

namespace zan {

class SlackCylindricalJoint : public CylindricalJoint, public SlackParameters<Vec2> {
public:
    SlackCylindricalJoint(RigidBody* body1, Frame* frame1, RigidBody* body2 = nullptr, Frame* frame2 = nullptr)
        : CylindricalJoint(body1, frame1, body2, frame2) {}

protected:
    ~SlackCylindricalJoint() override = default;
};

} // namespace zan
