#pragma once
// A prismatic joint with free play along x and y and about all axes: each of its rows
// holds only beyond its slack either way.

#include "zan/Prismatic.h"
#include "zan/SlackParameters.h"
#include "zan/Vec2.h"

namespace zan {

class SlackPrismaticJoint : public Prismatic, public SlackParameters<Vec2> {
public:
    SlackPrismaticJoint(RigidBody* body1, Frame* frame1, RigidBody* body2 = nullptr, Frame* frame2 = nullptr)
        : Prismatic(body1, frame1, body2, frame2) {}

    Real getRowSlack(const RowAxis& row) const override { return slackAlong(row.rotational, row.axis); }

protected:
    ~SlackPrismaticJoint() override = default;
};

} // namespace zan
