/*
 * Copies the place, turn, velocities and gathered force and torque of ODE bodies into a list, and
 * writes them back on restore. Taken bodies add up until clear is called, and restore keeps the
 * list, so it can be repeated. Bodies are held by raw pointer and must still exist then.
 */
#include "internal/BodyStates.h"

#include "internal/Ode.h"

#include <algorithm>

namespace zan::Internal {

namespace {

template <std::size_t N>
std::array<double, N> copyOf(const dReal* values) {
    // ODE returns pointers into the body, so the values are copied before it moves.
    std::array<double, N> a;
    std::copy_n(values, N, a.begin());
    return a;
}

} // namespace

void BodyStates::take(dxBody* body) {
    states_.push_back({body, copyOf<3>(dBodyGetPosition(body)), copyOf<4>(dBodyGetQuaternion(body)),
                       copyOf<3>(dBodyGetLinearVel(body)), copyOf<3>(dBodyGetAngularVel(body)),
                       copyOf<3>(dBodyGetForce(body)), copyOf<3>(dBodyGetTorque(body))});
}

void BodyStates::take(const std::vector<dxBody*>& bodies) {
    for (dxBody* body : bodies) take(body);
}

void BodyStates::restore() const {
    for (const State& s : states_) {
        dBodySetPosition(s.body, s.position[0], s.position[1], s.position[2]);
        dBodySetQuaternion(s.body, s.quaternion.data());
        dBodySetLinearVel(s.body, s.velocity[0], s.velocity[1], s.velocity[2]);
        dBodySetAngularVel(s.body, s.angularVelocity[0], s.angularVelocity[1], s.angularVelocity[2]);
        dBodySetForce(s.body, s.force[0], s.force[1], s.force[2]);
        dBodySetTorque(s.body, s.torque[0], s.torque[1], s.torque[2]);
    }
}

} // namespace zan::Internal
