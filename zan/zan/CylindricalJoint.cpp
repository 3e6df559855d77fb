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
    dJointID joint = dJointCreatePiston(world, nullptr);
    dJointAttach(joint, body1, body2);
    Internal::placeOnAxis(joint, first, &dJointSetPistonAnchor, &dJointSetPistonAxis);
    return joint;
}

void CylindricalJoint::setOdeStops(dxJoint* joint, int dof, Real lower, Real upper, Real erp, Real cfm) {
    if (dof == 0) Internal::setStops(joint, &dJointSetPistonParam, lower, upper, erp, cfm);
}

Real CylindricalJoint::getOdePosition(dxJoint* joint, int) const {
    return dJointGetPistonPosition(joint);
}

} // namespace zan
