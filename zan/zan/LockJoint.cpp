/*
 * Locks two bodies with six constraint rows, carried by an ODE fixed joint whose softness is set
 * separately from its creation.
 */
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
    // Records the bodies' current relative pose as the one to hold, so it must follow the attach.
    // The attachment transforms play no part here.
    dJointSetFixed(joint);
    return joint;
}

// ODE's fixed joint softens its translational rows by its own
// regularisation, its rotational rows by the world's: the engine's defaults.
void LockJoint::applyRowRegularization(dxJoint* joint, Real h) {
    // Row 0 alone supplies the compliance and damping for the joint's own ERP and CFM; values set
    // on other rows are not read here.
    Internal::Regularization r = Internal::Regularization::of(getCompliance(0), getDamping(0), h);
    dJointSetFixedParam(joint, dParamERP, r.erp);
    dJointSetFixedParam(joint, dParamCFM, r.cfm);
}

const std::vector<Constraint::RowAxis>& LockJoint::getRowAxes() const {
    // Three translations, then three rotations, matching the order in which the constructor adds
    // its rows.
    static const std::vector<RowAxis> axes{{false, 0}, {false, 1}, {false, 2}, {true, 0}, {true, 1}, {true, 2}};
    return axes;
}

} // namespace zan
