#pragma once
// Symmetric 3x3 matrix holding its six distinct entries a00, a01, a02, a11,
// a12, a22, as the inertia tensor is kept. Built from a full matrix it takes
// the diagonal and the upper triangle.

#include "zan/Matrix3x3.h"
#include "zan/Vec3.h"

#include <cstddef>

namespace zan {

class SPDMatrix3x3 {
public:
    // The identity.
    SPDMatrix3x3();
    explicit SPDMatrix3x3(const Matrix3x3& m);
    explicit SPDMatrix3x3(const Vec3& diagonal);
    SPDMatrix3x3(Real a00, Real a01, Real a02, Real a11, Real a12, Real a22);

    Real operator()(std::size_t r, std::size_t c) const;
    Real at(std::size_t r, std::size_t c) const { return (*this)(r, c); }
    void set(std::size_t r, std::size_t c, Real v);
    Matrix3x3 asMatrix3x3() const;
    Vec3 getDiagonal() const;

    // Every leading minor strictly positive and no entry NaN.
    bool isPositiveDefinite() const;

    bool operator==(const SPDMatrix3x3& o) const;
    bool operator!=(const SPDMatrix3x3& o) const { return !(*this == o); }

private:
    static std::size_t index(std::size_t r, std::size_t c);

    // a00, a01, a02, a11, a12, a22.
    Real a_[6];
};

} // namespace zan
