#include "zanCollide/Cylinder.h"

#include "internal/Ode.h"

#include <cmath>

namespace zanCollide {

Cylinder::Cylinder(zan::Real radius, zan::Real height) : Shape(CYLINDER), radius_(radius), height_(height) {}

Cylinder::~Cylinder() = default;

void Cylinder::setRadius(zan::Real radius) {
    radius_ = radius;
    changed();
}

void Cylinder::setHeight(zan::Real height) {
    height_ = height;
    changed();
}

zan::ref_ptr<Shape> Cylinder::clone() const {
    return new Cylinder(*this);
}

zan::Real Cylinder::getVolume() const {
    return M_PI * radius_ * radius_ * height_;
}

dxGeom* Cylinder::createOdeGeom() const {
    zan::Internal::ensureOde();
    return dCreateCylinder(nullptr, radius_, height_);
}

zan::AffineMatrix4x4 Cylinder::getOdeOffset() const {
    return zan::AffineMatrix4x4::rotate(zan::Quat(-M_PI / 2, zan::Vec3::X_AXIS()));
}

bool Cylinder::computeMass(dMass& mass, zan::Real density) const {
    if (getVolume() <= 0) return false;
    // ODE's direction 2 is the y axis, so no turn is needed here.
    dMassSetCylinder(&mass, density, 2, radius_, height_);
    return true;
}

} // namespace zanCollide
