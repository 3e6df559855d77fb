#pragma once
// Holds the two attachments together: rows 0 to 2 along x, y, z, rows 3 to
// 5 about x, y, z. ODE's fixed joint, soft by the stiffest of its rows.

#include "zan/Constraint.h"

namespace zan {

class LockJoint : public Constraint {
public:
    LockJoint(RigidBody* body1, Frame* frame1, RigidBody* body2 = nullptr, Frame* frame2 = nullptr);

protected:
    ~LockJoint() override;
    dxJoint* createOdeJoint(dxWorld* world, dxBody* body1, dxBody* body2, const AffineMatrix4x4& first,
                            const AffineMatrix4x4& second) override;
    void applyRowRegularization(dxJoint* joint, Real h) override;
};

using LockJointRef = ref_ptr<LockJoint>;

} // namespace zan
