/*
 * Compares a contact's depth with half the smallest bounding-box edge of the two geometries and
 * logs a warning the first time a pair of names exceeds it.
 */
#include "internal/PenetrationWatch.h"

#include "zan/RigidBody.h"
#include "zanCollide/Geometry.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

namespace zan::Internal {
namespace {

// Half the smallest edge of the geometry's bounding box; infinite for a
// plane.
Real halfSize(dGeomID geom) {
    // ODE fills the box as min and max per axis. A box 1 by 1 by 0.2 gives 0.1.
    dReal box[6];
    dGeomGetAABB(geom, box);
    Real size = INFINITY;
    for (int k = 0; k < 3; ++k) size = std::min(size, Real(box[2 * k + 1] - box[2 * k]));
    return std::isfinite(size) ? size / 2 : INFINITY;
}

std::string bodyName(const zanCollide::Geometry& geometry) {
    const RigidBody* body = geometry.getRigidBody();
    if (body && !body->getName().str().empty()) return body->getName().str();
    if (!geometry.getName().str().empty()) return geometry.getName().str();
    return body ? "a body without a name" : "the world";
}

} // namespace

void PenetrationWatch::look(dGeomID a, dGeomID b, const zanCollide::Geometry& ga, const zanCollide::Geometry& gb,
                            Real deepest) {
    if (deepest <= 0) return;
    const Real half = std::min(halfSize(a), halfSize(b));
    // Written as a negation so that a depth that is not a number returns here too. Between two
    // planes the limit is infinite and nothing is reported.
    if (!(deepest > half)) return;
    std::pair<std::string, std::string> names(bodyName(ga), bodyName(gb));
    // Sorted, so that the pair counts as the same whichever geometry comes first.
    if (names.second < names.first) std::swap(names.first, names.second);
    if (!warned_.insert(names).second) return;
    SPDLOG_WARN("{} and {} overlap by {:.3g} m, more than half the size of the smaller ({:.3g} m): their contact "
                "does not hold them apart (a body too heavy for the contact's stiffness sinks into what it rests on)",
                names.first, names.second, deepest, half);
}

} // namespace zan::Internal
