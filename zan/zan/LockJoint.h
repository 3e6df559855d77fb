#pragma once
// Holds the two attachments together: rows 0 to 2 along x, y, z, rows 3 to
// 5 about x, y, z. ODE's fixed joint while the rows have the engine's
// defaults (see Constraint).

#include "zan/Constraint.h"

namespace zan {

class LockJoint : public Constraint {
public:
    LockJoint(RigidBody* body1, Frame* frame1, RigidBody* body2 = nullptr, Frame* frame2 = nullptr);
    const std::vector<RowAxis>& getRowAxes() const override;
    bool isLockJoint() const override { return true; }

    // A rigid lock is welded (see Internal::Welds) unless it is made
    // unweldable: then it stays an ODE joint, so that the force it carries
    // can be read (getLastForce). True to start with. A lock that joins its
    // attachments is never welded: a weld holds the bodies as they lie.
    void setWeldable(bool weldable) { weldable_ = weldable; }
    bool getWeldable() const { return weldable_ && !getJoinsAttachments(); }

protected:
    ~LockJoint() override;
    dxJoint* createOdeJoint(dxWorld* world, dxBody* body1, dxBody* body2, const AffineMatrix4x4& first,
                            const AffineMatrix4x4& second) override;
    void applyRowRegularization(dxJoint* joint, Real h) override;

private:
    bool weldable_ = true;
};

using LockJointRef = ref_ptr<LockJoint>;

} // namespace zan
