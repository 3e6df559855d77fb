/*
 * Provides a pair of numbers with exact comparison, sums, scaling and length. The operators return
 * new vectors; the set method and the non-const accessors change the vector in place.
 */
#pragma once
// Two-component vector.

#include "zan/Math.h"

#include <cmath>
#include <cstddef>

namespace zan {

template <typename T>
class Vec2T {
public:
    using value_type = T;

    Vec2T() : v_{0, 0} {}
    Vec2T(T x, T y) : v_{x, y} {}

    // The index is not checked and must be 0 or 1.
    T& operator[](std::size_t i) { return v_[i]; }
    const T& operator[](std::size_t i) const { return v_[i]; }
    T& x() { return v_[0]; }
    T& y() { return v_[1]; }
    T x() const { return v_[0]; }
    T y() const { return v_[1]; }
    void set(T x, T y) { v_[0] = x; v_[1] = y; }

    // No tolerance is applied, and a NaN component makes a vector unequal even to itself.
    bool operator==(const Vec2T& o) const { return v_[0] == o.v_[0] && v_[1] == o.v_[1]; }
    bool operator!=(const Vec2T& o) const { return !(*this == o); }
    Vec2T operator+(const Vec2T& o) const { return {v_[0] + o.v_[0], v_[1] + o.v_[1]}; }
    Vec2T operator-(const Vec2T& o) const { return {v_[0] - o.v_[0], v_[1] - o.v_[1]}; }
    Vec2T operator*(T s) const { return {v_[0] * s, v_[1] * s}; }
    // Dot product.
    T operator*(const Vec2T& o) const { return v_[0] * o.v_[0] + v_[1] * o.v_[1]; }
    // The inner product is the vector with itself, so (3, 4) gives the root of 25, which is 5.
    T length() const { return std::sqrt(*this * *this); }

private:
    T v_[2];
};

using Vec2 = Vec2T<Real>;

} // namespace zan
