/*
 * Builds a sliding and turning joint from two elementary constraints of two rows each, and
 * supplies the ODE piston that stands for them.
 */
#include "zan/CylindricalJoint.h"

#include "internal/OdeJointSetup.h"

namespace zan {

CylindricalJoint::CylindricalJoint(RigidBody* body1, Frame* frame1, RigidBody* body2, Frame* frame2)
    : Constraint2DOF(body1, frame1, body2, frame2, Angle::TRANSLATIONAL, Angle::ROTATIONAL) {
    addElementaryConstraint(new ElementaryConstraint("axis", 2));
    addElementaryConstraint(new ElementaryConstraint("line", 2));
}

CylindricalJoint::~CylindricalJoint() = default;

dxJoint* CylindricalJoint::createOdeJoint(dxWorld* world, dxBody* body1, dxBody* body2,
                                          const AffineMatrix4x4& first, const AffineMatrix4x4&) {
    // Only the first attachment's transform is handed on for the piston's anchor and axis.
    return Internal::createOnAxis(&dJointCreatePiston, world, body1, body2, first, &dJointSetPistonAnchor,
                                  &dJointSetPistonAxis);
}

const std::vector<Constraint::RowAxis>& CylindricalJoint::getRowAxes() const {
    // Must follow the order the constructor adds the rows in: the first two entries belong to
    // "axis", the last two to "line".
    static const std::vector<RowAxis> axes{{true, 0}, {true, 1}, {false, 0}, {false, 1}};
    return axes;
}

} // namespace zan
