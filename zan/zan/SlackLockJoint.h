#pragma once
// A lock joint with free play along x, y and z and about all axes: each of its rows
// holds only beyond its slack either way.

#include "zan/LockJoint.h"
#include "zan/SlackParameters.h"
#include "zan/Vec3.h"

namespace zan {

class SlackLockJoint : public LockJoint, public SlackParameters<Vec3> {
public:
    SlackLockJoint(RigidBody* body1, Frame* frame1, RigidBody* body2 = nullptr, Frame* frame2 = nullptr)
        : LockJoint(body1, frame1, body2, frame2) {}

    Real getRowSlack(const RowAxis& row) const override { return slackAlong(row.rotational, row.axis); }

protected:
    ~SlackLockJoint() override = default;
};

} // namespace zan
