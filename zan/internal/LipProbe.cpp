#include "internal/LipProbe.h"

#include "internal/Ode.h"
#include "zanCollide/Geometry.h"
#include "zanSDK/Simulation.h"

namespace zan::Internal {
namespace {

struct Search {
    const RigidBody* ignored;
    LipProbe::Hit hit;
};

void nearest(void* data, dGeomID ray, dGeomID other) {
    auto* search = static_cast<Search*>(data);
    auto* geometry = static_cast<zanCollide::Geometry*>(dGeomGetData(other));
    // By the body that holds it: a body welded to another shares its ODE
    // body, and what it holds stays in sight.
    if (!geometry || geometry->getRigidBody() == search->ignored || !geometry->getEnableCollisions() ||
        geometry->isSensor())
        return;
    dContactGeom contact;
    if (dCollide(ray, other, 1, &contact, sizeof(dContactGeom)) < 1) return;
    if (search->hit.found && !(contact.depth < search->hit.distance)) return;
    search->hit = {true, contact.depth, geometry};
}

} // namespace

LipProbe::Hit LipProbe::cast(const zanSDK::Simulation& simulation, const Vec3& from, const Vec3& direction,
                             Real length, const RigidBody* ignored) {
    // ODE asserts on a ray without a direction: a body whose state is no
    // longer finite sees nothing.
    if (!from.isFinite() || !direction.isFinite() || !(direction.length() > 0) || !(length > 0) ||
        !isFinite(length))
        return {};
    ensureOde();
    dGeomID ray = dCreateRay(nullptr, length);
    dGeomRaySet(ray, from[0], from[1], from[2], direction[0], direction[1], direction[2]);
    dGeomRaySetClosestHit(ray, 1);
    Search search{ignored, {}};
    dSpaceCollide2(ray, reinterpret_cast<dGeomID>(simulation.getSpace()->getOdeSpace()), &search, &nearest);
    dGeomDestroy(ray);
    return search.hit;
}

} // namespace zan::Internal
