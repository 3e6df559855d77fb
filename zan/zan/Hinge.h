#pragma once
// Turns about the attachments' z axis: rows 0 to 2 hold the attachment
// points together (along x, y, z), rows 3 and 4 hold the z axes parallel
// (about x, y). ODE's hinge joint while the rows have the engine's defaults
// (see Constraint).

#include "zan/Constraint1DOF.h"

namespace zan {

class Hinge : public Constraint1DOF {
public:
    Hinge(RigidBody* body1, Frame* frame1, RigidBody* body2 = nullptr, Frame* frame2 = nullptr);
    const std::vector<RowAxis>& getRowAxes() const override;

protected:
    ~Hinge() override;
    dxJoint* createOdeJoint(dxWorld* world, dxBody* body1, dxBody* body2, const AffineMatrix4x4& first,
                            const AffineMatrix4x4& second) override;
};

using HingeRef = ref_ptr<Hinge>;

} // namespace zan
