/*
 * Describes a box by its half extents and derives its volume, ODE geometry and mass from them. ODE
 * takes full side lengths, hence the doubling.
 */
#include "zanCollide/Box.h"

#include "internal/Ode.h"

#include <spdlog/spdlog.h>

namespace zanCollide {

// Valid defaults come first, so they remain if the argument is refused.
Box::Box(const zan::Vec3& halfExtents) : Shape(BOX), halfExtents_(0.5, 0.5, 0.5) {
    setHalfExtents(halfExtents);
}

Box::~Box() = default;

bool Box::setHalfExtents(const zan::Vec3& halfExtents) {
    // One bad component refuses all three, so the box never mixes old and new extents.
    if (!zan::isLength(halfExtents[0]) || !zan::isLength(halfExtents[1]) || !zan::isLength(halfExtents[2])) {
        SPDLOG_ERROR("Half extents ({}, {}, {}) of box {} are not lengths above 0 and up to {} and are refused; "
                     "they stay ({}, {}, {})",
                     halfExtents[0], halfExtents[1], halfExtents[2], getUuid().str(), zan::MaxLength,
                     halfExtents_[0], halfExtents_[1], halfExtents_[2]);
        return false;
    }
    halfExtents_ = halfExtents;
    changed();
    return true;
}

zan::ref_ptr<Shape> Box::clone() const {
    return new Box(*this);
}

zan::Real Box::getVolume() const {
    // Each side is twice its half extent, hence 2 * 2 * 2 = 8; halves of 0.5 give volume 1.
    return 8 * halfExtents_[0] * halfExtents_[1] * halfExtents_[2];
}

dxGeom* Box::createOdeGeom() const {
    zan::Internal::ensureOde();
    // The skin widens only the collision geometry, on every face; volume and mass use the bare
    // extents.
    const zan::Vec3 reach = halfExtents_ + zan::Vec3(COLLISION_SKIN, COLLISION_SKIN, COLLISION_SKIN);
    return dCreateBox(nullptr, 2 * reach[0], 2 * reach[1], 2 * reach[2]);
}

bool Box::computeMass(dMass& mass, zan::Real density) const {
    // Tiny extents can underflow to a zero product; mass is then left untouched.
    if (getVolume() <= 0) return false;
    dMassSetBox(&mass, density, 2 * halfExtents_[0], 2 * halfExtents_[1], 2 * halfExtents_[2]);
    return true;
}

} // namespace zanCollide
