#pragma once
// A hinge with free play along x, y and z and about all axes: each of its rows
// holds only beyond its slack either way.

#include "zan/Hinge.h"
#include "zan/SlackParameters.h"
#include "zan/Vec3.h"

namespace zan {

class SlackHingeJoint : public Hinge, public SlackParameters<Vec3> {
public:
    SlackHingeJoint(RigidBody* body1, Frame* frame1, RigidBody* body2 = nullptr, Frame* frame2 = nullptr)
        : Hinge(body1, frame1, body2, frame2) {}

    Real getRowSlack(const RowAxis& row) const override { return slackAlong(row.rotational, row.axis); }

protected:
    ~SlackHingeJoint() override = default;
};

} // namespace zan
