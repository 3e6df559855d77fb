/*
 * Picks, for mass and for inertia, between a value that was set and one generated from the
 * geometries, one mask bit deciding each. The setters store the value under a ChangeGuard and then
 * call massPropertiesChanged on the body. The generated getters call refreshMassProperties first,
 * because the body itself writes the generated fields they return.
 */
#include "zan/MassProperties.h"

#include "zan/RigidBody.h"
#include "zanSDK/ChangeGuard.h"

#include <spdlog/spdlog.h>

namespace zan {

MassProperties::MassProperties(RigidBody* body) : body_(body) {}

bool MassProperties::setMass(Real mass, bool autoGenerate) {
    // Written as !(mass > 0) so that NaN, which fails every comparison, is refused along with zero
    // and negatives.
    if (!(mass > 0) || !isFinite(mass) || mass > MaxMass) {
        SPDLOG_ERROR("Mass {} of rigid body {} is not a positive number of at most {} and is refused", mass,
                     body_->getName().str(), MaxMass);
        return false;
    }
    const zanSDK::ChangeGuard held(body_->getMembership());
    mass_ = mass;
    // With autoGenerate true the value just stored stays in mass_ but getMass ignores it until the
    // bit is cleared.
    setMaskBit(MASS, autoGenerate);
    return true;
}

Real MassProperties::getMass() const {
    return (mask_ & MASS) ? getGeneratedMass() : mass_;
}

void MassProperties::setInertiaTensor(const SPDMatrix3x3& inertia, bool autoGenerate) {
    const zanSDK::ChangeGuard held(body_->getMembership());
    inertia_ = inertia;
    setMaskBit(INERTIA, autoGenerate);
}

void MassProperties::setInertiaTensor(const Vec3& diagonal, bool autoGenerate) {
    setInertiaTensor(SPDMatrix3x3(diagonal), autoGenerate);
}

SPDMatrix3x3 MassProperties::getInertiaTensor() const {
    if (!(mask_ & INERTIA)) return inertia_;
    SPDMatrix3x3 generated = getGeneratedInertiaTensor();
    Real generatedMass = getGeneratedMass();
    // A generated mass needs no scaling, and a generated mass of zero would divide by zero below.
    // Otherwise a set mass of 6 over a generated mass of 2 triples the tensor.
    if ((mask_ & MASS) || generatedMass <= 0) return generated;
    // The geometries' shape of inertia, carried by the set mass.
    return SPDMatrix3x3(generated.asMatrix3x3() * (mass_ / generatedMass));
}

bool MassProperties::isIntegrable() const {
    const Real mass = getMass();
    return mass > 0 && isFinite(mass) && getInertiaTensor().isPositiveDefinite();
}

void MassProperties::setAutoGenerateMask(unsigned mask) {
    const zanSDK::ChangeGuard held(body_->getMembership());
    mask_ = mask & ALL;
    body_->massPropertiesChanged();
}

Real MassProperties::getGeneratedMass() const {
    body_->refreshMassProperties();
    return generatedMass_;
}

SPDMatrix3x3 MassProperties::getGeneratedInertiaTensor() const {
    body_->refreshMassProperties();
    return generatedInertia_;
}

Vec3 MassProperties::getGeneratedCenterOfMass() const {
    body_->refreshMassProperties();
    return generatedCenter_;
}

// Takes no lock itself; the setters call it while holding their guard.
void MassProperties::setMaskBit(unsigned bit, bool on) {
    mask_ = on ? (mask_ | bit) : (mask_ & ~bit);
    body_->massPropertiesChanged();
}

} // namespace zan
