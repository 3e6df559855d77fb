#pragma once
// A rigid body's mass, centre of mass and inertia tensor about the centre of
// mass (in the axes of the body's centre-of-mass frame). Each is either set
// or generated from the body's geometries and their materials' densities, as
// the auto-generate mask says: 1 mass, 2 centre of mass, 4 inertia. A set
// mass with a generated inertia scales the generated inertia to that mass.
// The setters take the body's locks (see RigidBody).

#include "zan/Math.h"
#include "zan/SPDMatrix3x3.h"
#include "zan/Vec3.h"

namespace zan {

class RigidBody;

class MassProperties {
public:
    enum AutoGenerateFlags { MASS = 1, CM_OFFSET = 2, INERTIA = 4, ALL = 7 };

    explicit MassProperties(RigidBody* body);

    // A mass that is not a positive number is refused and logged; the call
    // then changes nothing. With autoGenerate false the mass counts as set,
    // with true it is generated again.
    bool setMass(Real mass, bool autoGenerate = false);
    Real getMass() const;
    void setInertiaTensor(const SPDMatrix3x3& inertia, bool autoGenerate = false);
    void setInertiaTensor(const Vec3& diagonal, bool autoGenerate = false);
    SPDMatrix3x3 getInertiaTensor() const;
    void setAutoGenerateMask(unsigned mask);
    unsigned getAutoGenerateMask() const { return mask_; }

    // Whether the dynamics can take the mass and tensor in use: a finite
    // positive mass and a positive definite tensor. Mass properties that
    // cannot be taken leave the body's dynamics with the ones before.
    bool isIntegrable() const;

    // What the geometries give, whatever the mask.
    Real getGeneratedMass() const;
    SPDMatrix3x3 getGeneratedInertiaTensor() const;
    Vec3 getGeneratedCenterOfMass() const;

private:
    friend class RigidBody;
    void setMaskBit(unsigned bit, bool on);

    RigidBody* body_;
    Real mass_ = 1;
    SPDMatrix3x3 inertia_;
    unsigned mask_ = ALL;

    // Filled by the body from its geometries.
    Real generatedMass_ = 0;
    Vec3 generatedCenter_;
    SPDMatrix3x3 generatedInertia_{0, 0, 0, 0, 0, 0};
};

} // namespace zan
