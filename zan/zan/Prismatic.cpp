/*
 * Sets up a constraint of five rows that leaves only sliding along z free, with an ODE slider as
 * its joint.
 */
#include "zan/Prismatic.h"

#include "internal/OdeJointSetup.h"

namespace zan {

Prismatic::Prismatic(RigidBody* body1, Frame* frame1, RigidBody* body2, Frame* frame2)
    : Constraint1DOF(body1, frame1, body2, frame2, Angle::TRANSLATIONAL) {
    // The order and sizes, 3 then 2, must match the rows listed by getRowAxes.
    addElementaryConstraint(new ElementaryConstraint("rotation", 3));
    addElementaryConstraint(new ElementaryConstraint("line", 2));
}

Prismatic::~Prismatic() = default;

dxJoint* Prismatic::createOdeJoint(dxWorld* world, dxBody* body1, dxBody* body2, const AffineMatrix4x4& first,
                                   const AffineMatrix4x4&) {
    return Internal::createOnAxis(&dJointCreateSlider, world, body1, body2, first, nullptr, &dJointSetSliderAxis);
}

const std::vector<Constraint::RowAxis>& Prismatic::getRowAxes() const {
    // True marks a rotation about the numbered axis, false a translation along it; translation
    // along 2 (z) is absent because it is the free one.
    static const std::vector<RowAxis> axes{{true, 0}, {true, 1}, {true, 2}, {false, 0}, {false, 1}};
    return axes;
}

} // namespace zan
