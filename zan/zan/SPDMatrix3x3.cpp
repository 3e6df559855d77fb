/*
 * Stores a symmetric matrix as six numbers and maps each row and column pair to one of them. Reads
 * and writes by position go through index(), so setting (r, c) also sets (c, r).
 */
#include "zan/SPDMatrix3x3.h"

#include <cmath>
#include <utility>

namespace zan {

SPDMatrix3x3::SPDMatrix3x3() : a_{1, 0, 0, 1, 0, 1} {}

SPDMatrix3x3::SPDMatrix3x3(const Matrix3x3& m)
    : a_{m(0, 0), m(0, 1), m(0, 2), m(1, 1), m(1, 2), m(2, 2)} {}

SPDMatrix3x3::SPDMatrix3x3(const Vec3& d) : a_{d[0], 0, 0, d[1], 0, d[2]} {}

SPDMatrix3x3::SPDMatrix3x3(Real a00, Real a01, Real a02, Real a11, Real a12, Real a22)
    : a_{a00, a01, a02, a11, a12, a22} {}

// Swapping puts the pair in the upper triangle, where rows[r] is the slot of the diagonal entry of
// row r. For example, (2, 1) becomes (1, 2) and gives 3 + 1 = 4, the slot of a12.
std::size_t SPDMatrix3x3::index(std::size_t r, std::size_t c) {
    if (r > c) std::swap(r, c);
    static const std::size_t rows[3] = {0, 3, 5};
    return rows[r] + (c - r);
}

Real SPDMatrix3x3::operator()(std::size_t r, std::size_t c) const {
    return a_[index(r, c)];
}

void SPDMatrix3x3::set(std::size_t r, std::size_t c, Real v) {
    a_[index(r, c)] = v;
}

Matrix3x3 SPDMatrix3x3::asMatrix3x3() const {
    const SPDMatrix3x3& s = *this;
    return {s(0, 0), s(0, 1), s(0, 2), s(1, 0), s(1, 1), s(1, 2), s(2, 0), s(2, 1), s(2, 2)};
}

Vec3 SPDMatrix3x3::getDiagonal() const {
    return {a_[0], a_[3], a_[5]};
}

bool SPDMatrix3x3::isPositiveDefinite() const {
    for (Real v : a_)
        if (std::isnan(v)) return false;
    const SPDMatrix3x3& s = *this;
    // The determinant alone is not enough: diagonal (1, -1, -1) has determinant 1 but minor2 of
    // -1.
    Real minor2 = s(0, 0) * s(1, 1) - s(0, 1) * s(0, 1);
    return s(0, 0) > 0 && minor2 > 0 && asMatrix3x3().determinant() > 0;
}

bool SPDMatrix3x3::operator==(const SPDMatrix3x3& o) const {
    for (int i = 0; i < 6; ++i)
        if (a_[i] != o.a_[i]) return false;
    return true;
}

} // namespace zan
