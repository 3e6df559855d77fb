/*
 * Gives a cylinder its volume, ODE geometry and mass, with the collision skin added to the
 * geometry but not to the volume or mass.
 */
#include "zanCollide/Cylinder.h"

#include "internal/Ode.h"

#include <cmath>

namespace zanCollide {

Cylinder::Cylinder(zan::Real radius, zan::Real height) : AxialShape(CYLINDER, radius, height) {}

Cylinder::~Cylinder() = default;

zan::ref_ptr<Shape> Cylinder::clone() const {
    return new Cylinder(*this);
}

zan::Real Cylinder::getVolume() const {
    return M_PI * getRadius() * getRadius() * getHeight();
}

dxGeom* Cylinder::createOdeGeom() const {
    zan::Internal::ensureOde();
    // The skin is added once to the radius but twice to the height, since the height spans both
    // flat ends.
    return dCreateCylinder(nullptr, getRadius() + COLLISION_SKIN, getHeight() + 2 * COLLISION_SKIN);
}

bool Cylinder::computeMass(dMass& mass, zan::Real density) const {
    if (getVolume() <= 0) return false;
    // ODE's direction 2 is the y axis.
    dMassSetCylinder(&mass, density, 2, getRadius(), getHeight());
    return true;
}

} // namespace zanCollide
