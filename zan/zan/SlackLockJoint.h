#pragma once
// A lock joint with slack: free play along the attachment's x, y and z axes and about
// all axes. The slack is stored; the joint acts as one without slack.

#include "zan/LockJoint.h"
#include "zan/Vec3.h"

namespace zan {

class SlackLockJoint : public LockJoint {
public:
    SlackLockJoint(RigidBody* body1, Frame* frame1, RigidBody* body2 = nullptr, Frame* frame2 = nullptr);

    void setSlackParameters(const Vec3& distances, Real angle);
    const Vec3& getSlackDistances() const { return distances_; }
    Real getSlackAngle() const { return angle_; }

protected:
    ~SlackLockJoint() override;

private:
    Vec3 distances_;
    Real angle_ = 0;
};

} // namespace zan
