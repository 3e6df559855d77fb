#pragma once
// A lock joint with free play along x, y and z and about all axes. The slack is stored;
// the joint acts as one without slack.

#include "zan/LockJoint.h"
#include "zan/SlackParameters.h"
#include "zan/Vec3.h"

namespace zan {

class SlackLockJoint : public LockJoint, public SlackParameters<Vec3> {
public:
    SlackLockJoint(RigidBody* body1, Frame* frame1, RigidBody* body2 = nullptr, Frame* frame2 = nullptr)
        : LockJoint(body1, frame1, body2, frame2) {}

protected:
    ~SlackLockJoint() override = default;
};

} // namespace zan
