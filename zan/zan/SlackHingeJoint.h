#pragma once
// A hinge with free play along x, y and z and about all axes. The slack is stored;
// the joint acts as one without slack.

#include "zan/Hinge.h"
#include "zan/SlackParameters.h"
#include "zan/Vec3.h"

namespace zan {

class SlackHingeJoint : public Hinge, public SlackParameters<Vec3> {
public:
    SlackHingeJoint(RigidBody* body1, Frame* frame1, RigidBody* body2 = nullptr, Frame* frame2 = nullptr)
        : Hinge(body1, frame1, body2, frame2) {}

protected:
    ~SlackHingeJoint() override = default;
};

} // namespace zan
