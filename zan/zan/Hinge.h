#pragma once
// Turns about the attachments' z axis: rows 0 to 2 hold the attachment
// points together (along x, y, z), rows 3 and 4 hold the z axes parallel
// (about x, y). ODE's hinge joint.

#include "zan/Constraint1DOF.h"

namespace zan {

class Hinge : public Constraint1DOF {
public:
    Hinge(RigidBody* body1, Frame* frame1, RigidBody* body2 = nullptr, Frame* frame2 = nullptr);

protected:
    ~Hinge() override;
    dxJoint* createOdeJoint(dxWorld* world, dxBody* body1, dxBody* body2, const AffineMatrix4x4& first,
                            const AffineMatrix4x4& second) override;
};

using HingeRef = ref_ptr<Hinge>;

} // namespace zan
