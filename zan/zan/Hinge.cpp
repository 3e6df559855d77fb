/*
 * Sets up a hinge's five constraint rows and its ODE joint.
 */
#include "zan/Hinge.h"

#include "internal/OdeJointSetup.h"

namespace zan {

Hinge::Hinge(RigidBody* body1, Frame* frame1, RigidBody* body2, Frame* frame2)
    : Constraint1DOF(body1, frame1, body2, frame2, Angle::ROTATIONAL) {
    addElementaryConstraint(new ElementaryConstraint("position", 3));
    addElementaryConstraint(new ElementaryConstraint("axis", 2));
}

Hinge::~Hinge() = default;

dxJoint* Hinge::createOdeJoint(dxWorld* world, dxBody* body1, dxBody* body2, const AffineMatrix4x4& first,
                               const AffineMatrix4x4&) {
    // Anchor and axis both come from the first attachment's transform; the second one is not used.
    return Internal::createOnAxis(&dJointCreateHinge, world, body1, body2, first, &dJointSetHingeAnchor,
                                  &dJointSetHingeAxis);
}

const std::vector<Constraint::RowAxis>& Hinge::getRowAxes() const {
    // Same order as the constructor's rows: three translations for "position", then two rotations
    // for "axis". Rotation about z is missing because it stays free.
    static const std::vector<RowAxis> axes{{false, 0}, {false, 1}, {false, 2}, {true, 0}, {true, 1}};
    return axes;
}

} // namespace zan
