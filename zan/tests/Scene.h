#pragma once
// Small scene builders shared by the engine tests.

#include "zan/RigidBody.h"
#include "zanCollide/Box.h"
#include "zanCollide/Geometry.h"
#include "zanSDK/Simulation.h"

#include <vector>

namespace zanTest {

inline zan::ref_ptr<zanSDK::Simulation> simulation() {
    return new zanSDK::Simulation();
}

// A box body of the given half extents at `position`, in the simulation.
inline zan::ref_ptr<zan::RigidBody> box(zanSDK::Simulation& sim, const zan::Vec3& halfExtents,
                                        const zan::Vec3& position,
                                        zan::RigidBody::MotionControl motion = zan::RigidBody::DYNAMICS,
                                        const zan::Quat& rotation = zan::Quat()) {
    zan::ref_ptr<zan::RigidBody> body = new zan::RigidBody();
    body->add(new zanCollide::Geometry(new zanCollide::Box(halfExtents)));
    body->setLocalTransform(zan::AffineMatrix4x4(rotation, position));
    body->setMotionControl(motion);
    sim.add(body.get());
    return body;
}

// The bodies' transforms and velocities, to compare runs bit for bit.
inline std::vector<double> bodyStates(const std::vector<zan::ref_ptr<zan::RigidBody>>& bodies) {
    std::vector<double> s;
    for (const auto& b : bodies) {
        zan::AffineMatrix4x4 m = b->getTransform();
        s.insert(s.end(), m.ptr(), m.ptr() + 16);
        for (int i = 0; i < 3; ++i) s.push_back(b->getVelocity()[i]);
    }
    return s;
}

inline void step(zanSDK::Simulation& sim, int steps) {
    for (int i = 0; i < steps; ++i) sim.stepForward();
}

// Steps two simulations in turn, one step each, so that a state shared
// between them would show as a difference.
inline void stepInTurn(zanSDK::Simulation& a, zanSDK::Simulation& b, int steps) {
    for (int i = 0; i < steps; ++i) {
        a.stepForward();
        b.stepForward();
    }
}

} // namespace zanTest
