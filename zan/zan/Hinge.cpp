#include "zan/Hinge.h"

#include "internal/Ode.h"

namespace zan {

Hinge::Hinge(RigidBody* body1, Frame* frame1, RigidBody* body2, Frame* frame2)
    : Constraint1DOF(body1, frame1, body2, frame2, Angle::ROTATIONAL) {
    addElementaryConstraint(new ElementaryConstraint("position", 3));
    addElementaryConstraint(new ElementaryConstraint("axis", 2));
}

Hinge::~Hinge() = default;

dxJoint* Hinge::createOdeJoint(dxWorld* world, dxBody* body1, dxBody* body2, const AffineMatrix4x4& first,
                               const AffineMatrix4x4&) {
    dJointID joint = dJointCreateHinge(world, nullptr);
    dJointAttach(joint, body1, body2);
    Vec3 anchor = first.getTranslate();
    Vec3 axis = first.get3x3().row(2);
    dJointSetHingeAnchor(joint, anchor[0], anchor[1], anchor[2]);
    dJointSetHingeAxis(joint, axis[0], axis[1], axis[2]);
    return joint;
}

} // namespace zan
