#pragma once
// The bulk properties of a material: its density, from which bodies get
// their mass, and its Young's modulus.

#include "zan/Math.h"

namespace zan {

class BulkMaterial {
public:
    void setDensity(Real density) { density_ = density; }
    Real getDensity() const { return density_; }
    void setYoungsModulus(Real modulus) { youngsModulus_ = modulus; }
    Real getYoungsModulus() const { return youngsModulus_; }

private:
    Real density_ = 1000;
    Real youngsModulus_ = 4e8;
};

} // namespace zan
