#pragma once
// Warns when a contact's overlap grows past half the size of the smaller of
// its two geometries: the contact no longer holds the bodies apart, as when
// a body too heavy for the contact's stiffness sinks into, or falls
// through, what it rests on. Once per pair of bodies, naming them.

#include "internal/Ode.h"
#include "zan/Math.h"

#include <set>
#include <string>
#include <utility>

namespace zanCollide {
class Geometry;
}

namespace zan::Internal {

class PenetrationWatch {
public:
    // The deepest overlap of the contacts of one pair of geometries, a and
    // b as collided.
    void look(dGeomID a, dGeomID b, const zanCollide::Geometry& ga, const zanCollide::Geometry& gb, Real deepest);

private:
    std::set<std::pair<std::string, std::string>> warned_;
};

} // namespace zan::Internal
