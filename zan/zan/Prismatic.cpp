#include "zan/Prismatic.h"

#include "internal/OdeJointSetup.h"

namespace zan {

Prismatic::Prismatic(RigidBody* body1, Frame* frame1, RigidBody* body2, Frame* frame2)
    : Constraint1DOF(body1, frame1, body2, frame2, Angle::TRANSLATIONAL) {
    addElementaryConstraint(new ElementaryConstraint("rotation", 3));
    addElementaryConstraint(new ElementaryConstraint("line", 2));
}

Prismatic::~Prismatic() = default;

dxJoint* Prismatic::createOdeJoint(dxWorld* world, dxBody* body1, dxBody* body2, const AffineMatrix4x4& first,
                                   const AffineMatrix4x4&) {
    dJointID joint = dJointCreateSlider(world, nullptr);
    dJointAttach(joint, body1, body2);
    Internal::placeOnAxis(joint, first, nullptr, &dJointSetSliderAxis);
    return joint;
}

void Prismatic::setOdeStops(dxJoint* joint, int dof, Real lower, Real upper, Real erp, Real cfm) {
    if (dof == 0) Internal::setStops(joint, &dJointSetSliderParam, lower, upper, erp, cfm);
}

Real Prismatic::getOdePosition(dxJoint* joint, int) const {
    return dJointGetSliderPosition(joint);
}

} // namespace zan
