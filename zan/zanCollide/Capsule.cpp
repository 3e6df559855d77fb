#include "zanCollide/Capsule.h"

#include "internal/Ode.h"

#include <cmath>

namespace zanCollide {

Capsule::Capsule(zan::Real radius, zan::Real height) : Shape(CAPSULE), radius_(radius), height_(height) {}

Capsule::~Capsule() = default;

void Capsule::setRadius(zan::Real radius) {
    radius_ = radius;
    changed();
}

void Capsule::setHeight(zan::Real height) {
    height_ = height;
    changed();
}

zan::ref_ptr<Shape> Capsule::clone() const {
    return new Capsule(*this);
}

zan::Real Capsule::getVolume() const {
    return M_PI * radius_ * radius_ * height_ + 4.0 / 3.0 * M_PI * radius_ * radius_ * radius_;
}

dxGeom* Capsule::createOdeGeom() const {
    zan::Internal::ensureOde();
    return dCreateCapsule(nullptr, radius_, height_);
}

zan::AffineMatrix4x4 Capsule::getOdeOffset() const {
    return zan::AffineMatrix4x4::rotate(zan::Quat(-M_PI / 2, zan::Vec3::X_AXIS()));
}

bool Capsule::computeMass(dMass& mass, zan::Real density) const {
    if (getVolume() <= 0) return false;
    // ODE's direction 2 is the y axis, so no turn is needed here.
    dMassSetCapsule(&mass, density, 2, radius_, height_);
    return true;
}

} // namespace zanCollide
