#pragma once
// A cylindrical joint with free play along x and y and about all axes: each of its rows
// holds only beyond its slack either way.

#include "zan/CylindricalJoint.h"
#include "zan/SlackParameters.h"
#include "zan/Vec2.h"

namespace zan {

class SlackCylindricalJoint : public CylindricalJoint, public SlackParameters<Vec2> {
public:
    SlackCylindricalJoint(RigidBody* body1, Frame* frame1, RigidBody* body2 = nullptr, Frame* frame2 = nullptr)
        : CylindricalJoint(body1, frame1, body2, frame2) {}

    Real getRowSlack(const RowAxis& row) const override { return slackAlong(row.rotational, row.axis); }

protected:
    ~SlackCylindricalJoint() override = default;
};

} // namespace zan
