#include "zanCollide/Box.h"

#include "internal/Ode.h"

namespace zanCollide {

Box::Box(const zan::Vec3& halfExtents) : Shape(BOX), halfExtents_(halfExtents) {}

Box::~Box() = default;

void Box::setHalfExtents(const zan::Vec3& halfExtents) {
    halfExtents_ = halfExtents;
    changed();
}

zan::ref_ptr<Shape> Box::clone() const {
    return new Box(*this);
}

zan::Real Box::getVolume() const {
    return 8 * halfExtents_[0] * halfExtents_[1] * halfExtents_[2];
}

dxGeom* Box::createOdeGeom() const {
    zan::Internal::ensureOde();
    return dCreateBox(nullptr, 2 * halfExtents_[0], 2 * halfExtents_[1], 2 * halfExtents_[2]);
}

bool Box::computeMass(dMass& mass, zan::Real density) const {
    if (getVolume() <= 0) return false;
    dMassSetBox(&mass, density, 2 * halfExtents_[0], 2 * halfExtents_[1], 2 * halfExtents_[2]);
    return true;
}

} // namespace zanCollide
