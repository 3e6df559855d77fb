#pragma once
// Set-up steps shared by the ODE joints of several constraint kinds.

#include "internal/Ode.h"

namespace zan::Internal {

using JointVectorSetter = void (*)(dJointID, dReal, dReal, dReal);
using JointCreator = dJointID (*)(dWorldID, dJointGroupID);

// Anchors a joint at the attachment's origin with its axis along the
// attachment's z axis.
inline void placeOnAxis(dJointID joint, const AffineMatrix4x4& attachment, JointVectorSetter setAnchor,
                        JointVectorSetter setAxis) {
    Vec3 anchor = attachment.getTranslate();
    Vec3 axis = attachment.get3x3().row(2);
    if (setAnchor) setAnchor(joint, anchor[0], anchor[1], anchor[2]);
    setAxis(joint, axis[0], axis[1], axis[2]);
}

// A joint of the kind `create` makes, between the bodies, placed on the
// attachment's axis.
inline dJointID createOnAxis(JointCreator create, dWorldID world, dBodyID body1, dBodyID body2,
                             const AffineMatrix4x4& attachment, JointVectorSetter setAnchor,
                             JointVectorSetter setAxis) {
    dJointID joint = create(world, nullptr);
    dJointAttach(joint, body1, body2);
    placeOnAxis(joint, attachment, setAnchor, setAxis);
    return joint;
}

// Holds an axis of an angular motor, whose angle is set, between stops at
// `lower` and `upper` softened by erp and cfm, the motor's drive off. The
// lower stop is opened first, as ODE keeps a stop from passing the other.
inline void holdBetweenStops(dJointID motor, int axis, Real lower, Real upper, Real erp, Real cfm) {
    const int group = dParamGroup * axis;
    dJointSetAMotorParam(motor, dParamFMax + group, 0);
    dJointSetAMotorParam(motor, dParamLoStop + group, -dInfinity);
    dJointSetAMotorParam(motor, dParamHiStop + group, upper);
    dJointSetAMotorParam(motor, dParamLoStop + group, lower);
    dJointSetAMotorParam(motor, dParamStopERP + group, erp);
    dJointSetAMotorParam(motor, dParamStopCFM + group, cfm);
    dJointSetAMotorParam(motor, dParamBounce + group, 0);
}

} // namespace zan::Internal
