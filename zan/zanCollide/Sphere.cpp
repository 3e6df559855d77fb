/*
 * Implements the sphere on top of Shape: a radius that passes the length check is stored and
 * announced through changed(), and volume, mass and ODE geometry are computed from it on request.
 */
#include "zanCollide/Sphere.h"

#include "internal/Ode.h"

#include <spdlog/spdlog.h>

#include <cmath>

namespace zanCollide {

// Starts at 0.5 because setRadius() keeps, and logs, the current value when it refuses the
// argument.
Sphere::Sphere(zan::Real radius) : Shape(SPHERE), radius_(0.5) {
    setRadius(radius);
}

Sphere::~Sphere() = default;

bool Sphere::setRadius(zan::Real radius) {
    if (!zan::isLength(radius)) {
        SPDLOG_ERROR("Radius {} of sphere {} is not a length above 0 and up to {} and is refused; it stays {}", radius,
                     getUuid().str(), zan::MaxLength, radius_);
        return false;
    }
    radius_ = radius;
    changed();
    return true;
}

zan::ref_ptr<Shape> Sphere::clone() const {
    return new Sphere(*this);
}

zan::Real Sphere::getVolume() const {
    return 4.0 / 3.0 * M_PI * radius_ * radius_ * radius_;
}

dxGeom* Sphere::createOdeGeom() const {
    zan::Internal::ensureOde();
    // Only the collider gets the skin; volume and mass use the bare radius.
    return dCreateSphere(nullptr, radius_ + COLLISION_SKIN);
}

bool Sphere::computeMass(dMass& mass, zan::Real density) const {
    if (getVolume() <= 0) return false;
    dMassSetSphere(&mass, density, radius_);
    return true;
}

} // namespace zanCollide
