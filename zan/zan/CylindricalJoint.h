#pragma once
// Slides along (degree of freedom 0) and turns about (degree of freedom 1)
// the attachments' z axis: rows 0 and 1 hold the axes parallel (about x, y),
// rows 2 and 3 keep the attachment points on the axis (along x, y). ODE's
// piston joint while the rows have the engine's defaults (see Constraint).

#include "zan/Constraint2DOF.h"

namespace zan {

class CylindricalJoint : public Constraint2DOF {
public:
    CylindricalJoint(RigidBody* body1, Frame* frame1, RigidBody* body2 = nullptr, Frame* frame2 = nullptr);
    const std::vector<RowAxis>& getRowAxes() const override;

protected:
    ~CylindricalJoint() override;
    dxJoint* createOdeJoint(dxWorld* world, dxBody* body1, dxBody* body2, const AffineMatrix4x4& first,
                            const AffineMatrix4x4& second) override;
};

using CylindricalJointRef = ref_ptr<CylindricalJoint>;

} // namespace zan
