#include "zan/LockJoint.h"

#include "internal/Ode.h"
#include "internal/Regularization.h"

namespace zan {

LockJoint::LockJoint(RigidBody* body1, Frame* frame1, RigidBody* body2, Frame* frame2)
    : Constraint(body1, frame1, body2, frame2) {
    addElementaryConstraint(new ElementaryConstraint("position", 3));
    addElementaryConstraint(new ElementaryConstraint("rotation", 3));
}

LockJoint::~LockJoint() = default;

dxJoint* LockJoint::createOdeJoint(dxWorld* world, dxBody* body1, dxBody* body2, const AffineMatrix4x4&,
                                   const AffineMatrix4x4&) {
    dJointID joint = dJointCreateFixed(world, nullptr);
    dJointAttach(joint, body1, body2);
    dJointSetFixed(joint);
    return joint;
}

void LockJoint::applyRowRegularization(dxJoint* joint, Real h) {
    std::size_t stiffest = 0;
    for (std::size_t row = 1; row < getNumRows(); ++row)
        if (getCompliance(row) < getCompliance(stiffest)) stiffest = row;
    Internal::Regularization r = Internal::Regularization::of(getCompliance(stiffest), getDamping(stiffest), h);
    dJointSetFixedParam(joint, dParamERP, r.erp);
    dJointSetFixedParam(joint, dParamCFM, r.cfm);
}

} // namespace zan
