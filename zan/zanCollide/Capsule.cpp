/*
 * Gives a capsule its volume, ODE geometry and mass, with the collision skin added to the geometry
 * but not to the volume or mass.
 */
#include "zanCollide/Capsule.h"

#include "internal/Ode.h"

#include <cmath>

namespace zanCollide {

Capsule::Capsule(zan::Real radius, zan::Real height) : AxialShape(CAPSULE, radius, height) {}

Capsule::~Capsule() = default;

zan::ref_ptr<Shape> Capsule::clone() const {
    return new Capsule(*this);
}

zan::Real Capsule::getVolume() const {
    // Radius 0.5 and height 1 give pi * 0.25 * (1 + 0.667), about 1.309.
    return M_PI * getRadius() * getRadius() * (getHeight() + 4.0 / 3.0 * getRadius());
}

dxGeom* Capsule::createOdeGeom() const {
    zan::Internal::ensureOde();
    // Height stays unpadded because the larger radius already moves both end caps outwards.
    return dCreateCapsule(nullptr, getRadius() + COLLISION_SKIN, getHeight());
}

bool Capsule::computeMass(dMass& mass, zan::Real density) const {
    if (getVolume() <= 0) return false;
    // ODE's direction 2 is the y axis.
    dMassSetCapsule(&mass, density, 2, getRadius(), getHeight());
    return true;
}

} // namespace zanCollide
