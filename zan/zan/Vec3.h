#pragma once
// Three-component vector. "*" between two vectors is the dot product and
// "^" the cross product.

#include "zan/Math.h"
#include "zan/Vector.h"

#include <cmath>
#include <cstddef>

namespace zan {

template <typename T>
class Vec3T {
public:
    using value_type = T;

    Vec3T() : v_{0, 0, 0} {}
    Vec3T(T x, T y, T z) : v_{x, y, z} {}
    template <typename U>
    explicit Vec3T(const Vec3T<U>& o) : v_{T(o[0]), T(o[1]), T(o[2])} {}

    T& operator[](std::size_t i) { return v_[i]; }
    const T& operator[](std::size_t i) const { return v_[i]; }
    T& x() { return v_[0]; }
    T& y() { return v_[1]; }
    T& z() { return v_[2]; }
    T x() const { return v_[0]; }
    T y() const { return v_[1]; }
    T z() const { return v_[2]; }
    T* ptr() { return v_; }
    const T* ptr() const { return v_; }
    void set(T x, T y, T z) { v_[0] = x; v_[1] = y; v_[2] = z; }

    bool operator==(const Vec3T& o) const {
        return v_[0] == o.v_[0] && v_[1] == o.v_[1] && v_[2] == o.v_[2];
    }
    bool operator!=(const Vec3T& o) const { return !(*this == o); }
    // Lexicographic, so vectors can key ordered containers.
    bool operator<(const Vec3T& o) const {
        if (v_[0] != o.v_[0]) return v_[0] < o.v_[0];
        if (v_[1] != o.v_[1]) return v_[1] < o.v_[1];
        return v_[2] < o.v_[2];
    }

    Vec3T operator+(const Vec3T& o) const { return {v_[0] + o.v_[0], v_[1] + o.v_[1], v_[2] + o.v_[2]}; }
    Vec3T operator-(const Vec3T& o) const { return {v_[0] - o.v_[0], v_[1] - o.v_[1], v_[2] - o.v_[2]}; }
    Vec3T operator-() const { return {-v_[0], -v_[1], -v_[2]}; }
    Vec3T operator*(T s) const { return {v_[0] * s, v_[1] * s, v_[2] * s}; }
    Vec3T operator/(T s) const { return {v_[0] / s, v_[1] / s, v_[2] / s}; }
    Vec3T& operator+=(const Vec3T& o) { return *this = *this + o; }
    Vec3T& operator-=(const Vec3T& o) { return *this = *this - o; }
    Vec3T& operator*=(T s) { return *this = *this * s; }
    Vec3T& operator/=(T s) { return *this = *this / s; }

    T operator*(const Vec3T& o) const { return v_[0] * o.v_[0] + v_[1] * o.v_[1] + v_[2] * o.v_[2]; }
    Vec3T operator^(const Vec3T& o) const {
        return {v_[1] * o.v_[2] - v_[2] * o.v_[1], v_[2] * o.v_[0] - v_[0] * o.v_[2],
                v_[0] * o.v_[1] - v_[1] * o.v_[0]};
    }

    T length2() const { return *this * *this; }
    T length() const { return std::sqrt(length2()); }
    // Makes the vector unit length and returns its former length; a zero
    // vector stays zero.
    T normalize() {
        T l = length();
        if (l > 0) *this /= l;
        return l;
    }
    Vec3T normal() const {
        Vec3T n = *this;
        n.normalize();
        return n;
    }
    bool isFinite() const { return zan::isFinite(v_[0]) && zan::isFinite(v_[1]) && zan::isFinite(v_[2]); }

    static Vec3T X_AXIS() { return {1, 0, 0}; }
    static Vec3T Y_AXIS() { return {0, 1, 0}; }
    static Vec3T Z_AXIS() { return {0, 0, 1}; }

private:
    T v_[3];
};

template <typename T>
Vec3T<T> operator*(T s, const Vec3T<T>& v) {
    return v * s;
}

// Where the points of a shape may lie: finite, and no farther than MaxLength
// from the origin along any axis.
template <typename T>
bool isShapePoint(const Vec3T<T>& v) {
    return v.isFinite() && std::abs(v[0]) <= MaxLength && std::abs(v[1]) <= MaxLength && std::abs(v[2]) <= MaxLength;
}

// A velocity, linear or angular, the engine takes: finite and at most
// MaxSpeed.
template <typename T>
bool isSpeed(const Vec3T<T>& v) {
    return v.isFinite() && v.length() <= MaxSpeed;
}

using Vec3 = Vec3T<Real>;
using Vec3Vector = Vector<Vec3>;
using UInt32Vector = Vector<UInt32>;

} // namespace zan
