#include "zanCollide/Sphere.h"

#include "internal/Ode.h"

#include <cmath>

namespace zanCollide {

Sphere::Sphere(zan::Real radius) : Shape(SPHERE), radius_(radius) {}

Sphere::~Sphere() = default;

void Sphere::setRadius(zan::Real radius) {
    radius_ = radius;
    changed();
}

zan::ref_ptr<Shape> Sphere::clone() const {
    return new Sphere(*this);
}

zan::Real Sphere::getVolume() const {
    return 4.0 / 3.0 * M_PI * radius_ * radius_ * radius_;
}

dxGeom* Sphere::createOdeGeom() const {
    zan::Internal::ensureOde();
    return dCreateSphere(nullptr, radius_);
}

bool Sphere::computeMass(dMass& mass, zan::Real density) const {
    if (getVolume() <= 0) return false;
    dMassSetSphere(&mass, density, radius_);
    return true;
}

} // namespace zanCollide
