#pragma once
// Set-up steps shared by the ODE joints of several constraint kinds.

#include "internal/Ode.h"

namespace zan::Internal {

using JointVectorSetter = void (*)(dJointID, dReal, dReal, dReal);
using JointParamSetter = void (*)(dJointID, int, dReal);

// Anchors a joint at the attachment's origin with its axis along the
// attachment's z axis.
inline void placeOnAxis(dJointID joint, const AffineMatrix4x4& attachment, JointVectorSetter setAnchor,
                        JointVectorSetter setAxis) {
    Vec3 anchor = attachment.getTranslate();
    Vec3 axis = attachment.get3x3().row(2);
    if (setAnchor) setAnchor(joint, anchor[0], anchor[1], anchor[2]);
    setAxis(joint, axis[0], axis[1], axis[2]);
}

// Puts the joint's own stops (in ODE's coordinate) with their regularization.
inline void setStops(dJointID joint, JointParamSetter set, Real lower, Real upper, Real erp, Real cfm) {
    set(joint, dParamLoStop, -dInfinity);
    set(joint, dParamHiStop, dInfinity);
    set(joint, dParamLoStop, lower);
    set(joint, dParamHiStop, upper);
    set(joint, dParamStopERP, erp);
    set(joint, dParamStopCFM, cfm);
}

} // namespace zan::Internal
