#pragma once
// Looks along a line for the nearest surface of a simulation's collision
// space, passing over the geometries of one body, sensors and geometries
// that do not collide: ODE's ray against the space.

#include "zan/Vec3.h"

namespace zan {
class RigidBody;
}
namespace zanSDK {
class Simulation;
}
namespace zanCollide {
class Geometry;
}

namespace zan::Internal {

struct LipProbe {
    struct Hit {
        bool found = false;
        Real distance = 0;
        zanCollide::Geometry* geometry = nullptr;
    };

    // The first surface from `from` along the unit direction within
    // `length`.
    static Hit cast(const zanSDK::Simulation& simulation, const Vec3& from, const Vec3& direction, Real length,
                    const RigidBody* ignored);
};

} // namespace zan::Internal
