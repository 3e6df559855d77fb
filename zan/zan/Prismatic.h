#pragma once
// Slides along the attachments' z axis: rows 0 to 2 hold the orientations
// together (about x, y, z), rows 3 and 4 keep the attachment points on the
// axis (along x, y). ODE's slider joint while the rows have the engine's
// defaults (see Constraint).

#include "zan/Constraint1DOF.h"

namespace zan {

class Prismatic : public Constraint1DOF {
public:
    Prismatic(RigidBody* body1, Frame* frame1, RigidBody* body2 = nullptr, Frame* frame2 = nullptr);
    const std::vector<RowAxis>& getRowAxes() const override;

protected:
    ~Prismatic() override;
    dxJoint* createOdeJoint(dxWorld* world, dxBody* body1, dxBody* body2, const AffineMatrix4x4& first,
                            const AffineMatrix4x4& second) override;
};

using PrismaticRef = ref_ptr<Prismatic>;

} // namespace zan
