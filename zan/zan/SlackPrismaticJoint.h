#pragma once
// A prismatic joint with slack: free play along the attachment's x and y axes and about
// all axes. The slack is stored; the joint acts as one without slack.

#include "zan/Prismatic.h"
#include "zan/Vec2.h"

namespace zan {

class SlackPrismaticJoint : public Prismatic {
public:
    SlackPrismaticJoint(RigidBody* body1, Frame* frame1, RigidBody* body2 = nullptr, Frame* frame2 = nullptr);

    void setSlackParameters(const Vec2& distances, Real angle);
    const Vec2& getSlackDistances() const { return distances_; }
    Real getSlackAngle() const { return angle_; }

protected:
    ~SlackPrismaticJoint() override;

private:
    Vec2 distances_;
    Real angle_ = 0;
};

} // namespace zan
