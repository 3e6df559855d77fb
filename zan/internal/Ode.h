#pragma once
// ODE for the engine's sources: its headers, the once-only initialisation and
// the conversions between engine transforms and ODE's.

#ifndef dIDEDOUBLE
#define dIDEDOUBLE
#endif
#include <ode/ode.h>

#include <stdexcept>

#include "zan/AffineMatrix4x4.h"
#include "zan/Quat.h"
#include "zan/Vec3.h"

namespace zan::Internal {

// What ODE's error and debug handlers throw in place of ending the process:
// an error ODE reports (a bad argument, a failed internal check), already
// logged at error level. Whoever calls into ODE where such a check can fire
// catches it (collision of one pair, one integration step).
class OdeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Initialises ODE once per process, with its error, debug and message
// handlers, and its per-thread data once per thread.
void ensureOde();

// A static or kinematic body that does not move in this step: to what is
// joined to it, it is the world.
inline bool standsStill(dBodyID body) {
    if (!body || !dBodyIsKinematic(body)) return false;
    const dReal* v = dBodyGetLinearVel(body);
    const dReal* w = dBodyGetAngularVel(body);
    return v[0] == 0 && v[1] == 0 && v[2] == 0 && w[0] == 0 && w[1] == 0 && w[2] == 0;
}

inline Vec3 toVec3(const dReal* v) {
    return {v[0], v[1], v[2]};
}

inline void toOde(const Vec3& v, dReal* out) {
    out[0] = v[0];
    out[1] = v[1];
    out[2] = v[2];
}

// ODE keeps quaternions as (w, x, y, z).
inline Quat toQuat(const dReal* q) {
    return {q[1], q[2], q[3], q[0]};
}

inline void toOde(const Quat& q, dQuaternion out) {
    Quat n = q;
    n.normalize();
    out[0] = n.w();
    out[1] = n.x();
    out[2] = n.y();
    out[3] = n.z();
}

// ODE's matrices are column-vector rotations, the transpose of ours.
inline void toOde(const AffineMatrix4x4& m, dMatrix3 out) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) out[4 * r + c] = m(c, r);
        out[4 * r + 3] = 0;
    }
}

// Whether the joint joins exactly these bodies (the second null for the
// world). A body ODE destroys leaves its joints joined to none, so a joint
// is never taken for one on a new body that happens to lie at the same
// address.
inline bool attachedTo(dJointID joint, dBodyID first, dBodyID second) {
    return joint && dJointGetBody(joint, 0) == first && dJointGetBody(joint, 1) == second;
}

// Whether a joint between these bodies (the second null for the world) has
// nothing to hold: both are one body (welded), or neither can move.
inline bool holdsNothing(dBodyID first, dBodyID second) {
    return first == second || (dBodyIsKinematic(first) && (!second || dBodyIsKinematic(second)));
}

inline AffineMatrix4x4 fromOde(const dReal* position, const dReal* rotation) {
    AffineMatrix4x4 m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m(c, r) = rotation[4 * r + c];
    m.setTranslate(toVec3(position));
    return m;
}

} // namespace zan::Internal
