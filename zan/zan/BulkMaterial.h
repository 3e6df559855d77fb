#pragma once
// The bulk properties of a material: its density, from which bodies get
// their mass, and its Young's modulus, from which contacts between
// materials without a contact material of their own take their stiffness.

#include "zan/Math.h"

namespace zan {

class BulkMaterial {
public:
    void setDensity(Real density) { density_ = density; }
    Real getDensity() const { return density_; }
    // A modulus that is not a positive number is refused and logged.
    bool setYoungsModulus(Real modulus);
    Real getYoungsModulus() const { return youngsModulus_; }

    // Twice the default contact material's modulus, so that two materials
    // that keep it meet as stiffly as two geometries without a material.
    static constexpr Real DEFAULT_YOUNGS_MODULUS = 8e8;

private:
    Real density_ = 1000;
    Real youngsModulus_ = DEFAULT_YOUNGS_MODULUS;
};

} // namespace zan
