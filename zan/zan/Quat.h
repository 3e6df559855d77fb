/*
 * Stores a rotation as four numbers and builds it from an angle and axis, or from two directions.
 * Nothing forces unit length after construction: getRotate normalizes a copy and inverse divides
 * by the squared length, but rotate expects a unit quaternion. Products compose left to right,
 * matching the row-vector matrices.
 */
#pragma once
// Rotation quaternion with components (x, y, z, w). Products follow the row
// vectors of the matrices: a * b turns by a first, then by b.

#include "zan/Vec3.h"

#include <cmath>
#include <cstddef>

namespace zan {

template <typename T>
class QuatT {
public:
    using value_type = T;

    QuatT() : v_{0, 0, 0, 1} {}
    QuatT(T x, T y, T z, T w) : v_{x, y, z, w} {}
    QuatT(T angle, const Vec3T<T>& axis) { setRotate(angle, axis); }
    // The shortest-arc rotation that turns `from` onto `to`.
    QuatT(const Vec3T<T>& from, const Vec3T<T>& to) { setRotate(from, to); }

    T& operator[](std::size_t i) { return v_[i]; }
    const T& operator[](std::size_t i) const { return v_[i]; }
    T& x() { return v_[0]; }
    T& y() { return v_[1]; }
    T& z() { return v_[2]; }
    T& w() { return v_[3]; }
    T x() const { return v_[0]; }
    T y() const { return v_[1]; }
    T z() const { return v_[2]; }
    T w() const { return v_[3]; }
    void set(T x, T y, T z, T w) { v_[0] = x; v_[1] = y; v_[2] = z; v_[3] = w; }

    // Compares components, so q and -q differ here although they turn vectors alike.
    bool operator==(const QuatT& o) const {
        return v_[0] == o.v_[0] && v_[1] == o.v_[1] && v_[2] == o.v_[2] && v_[3] == o.v_[3];
    }
    bool operator!=(const QuatT& o) const { return !(*this == o); }

    void setRotate(T angle, const Vec3T<T>& axis) {
        Vec3T<T> n = axis.normal();
        // A quaternion carries half the angle: a quarter turn about z gives (0, 0, 0.7071,
        // 0.7071).
        T s = std::sin(angle / 2);
        set(n[0] * s, n[1] * s, n[2] * s, std::cos(angle / 2));
    }

    void setRotate(const Vec3T<T>& from, const Vec3T<T>& to) {
        Vec3T<T> a = from.normal();
        Vec3T<T> b = to.normal();
        T d = a * b;
        // Nearly parallel directions need no turn, and their cross product would be mostly
        // rounding error.
        if (d >= T(1) - T(1e-12)) {
            set(0, 0, 0, 1);
            return;
        }
        // For opposite directions both a ^ b and 1 + d vanish, which leaves nothing to normalize,
        // so an axis has to be chosen.
        if (d <= T(-1) + T(1e-12)) {
            // Half a turn about any axis perpendicular to `from`.
            Vec3T<T> axis = a ^ Vec3T<T>::X_AXIS();
            // When `from` lies along x the first cross product is zero; y is then certain to be
            // perpendicular to it.
            if (axis.length2() < T(1e-12)) axis = a ^ Vec3T<T>::Y_AXIS();
            axis.normalize();
            set(axis[0], axis[1], axis[2], 0);
            return;
        }
        // The cross product has length sin t and 1 + d is 1 + cos t; their ratio is tan(t/2), so
        // normalizing yields the half-angle quaternion without trigonometry. From x to y, (0, 0,
        // 1, 1) becomes (0, 0, 0.7071, 0.7071).
        Vec3T<T> c = a ^ b;
        set(c[0], c[1], c[2], 1 + d);
        normalize();
    }

    // Angle in [0, 2pi] and unit axis; the identity gives angle 0 about z.
    void getRotate(T& angle, Vec3T<T>& axis) const {
        QuatT q = *this;
        q.normalize();
        T s = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]);
        // s is not negative, so atan2 lies in [0, pi]. A negative w gives an angle above pi.
        angle = 2 * std::atan2(s, q[3]);
        if (s > 0)
            axis.set(q[0] / s, q[1] / s, q[2] / s);
        else
            axis = Vec3T<T>::Z_AXIS();
    }

    bool isFinite() const {
        return zan::isFinite(v_[0]) && zan::isFinite(v_[1]) && zan::isFinite(v_[2]) && zan::isFinite(v_[3]);
    }
    T length2() const { return v_[0] * v_[0] + v_[1] * v_[1] + v_[2] * v_[2] + v_[3] * v_[3]; }
    T length() const { return std::sqrt(length2()); }
    T normalize() {
        T l = length();
        // A zero quaternion stays as it is, and the returned length of 0 tells the caller.
        if (l > 0)
            for (T& c : v_) c /= l;
        return l;
    }
    QuatT conj() const { return {-v_[0], -v_[1], -v_[2], v_[3]}; }
    QuatT inverse() const {
        T l2 = length2();
        QuatT c = conj();
        // Dividing by the squared length makes this right for any non-zero length; for a unit
        // quaternion conj() is enough. A zero quaternion gives NaN.
        return {c[0] / l2, c[1] / l2, c[2] / l2, c[3] / l2};
    }
    // True for w = -1 as well, which is also the identity.
    bool zeroRotation() const { return v_[0] == 0 && v_[1] == 0 && v_[2] == 0; }

    // This rotation first, then `b`.
    QuatT operator*(const QuatT& b) const {
        const QuatT& a = *this;
        // This is the usual quaternion product with the factors swapped, b times a, which is what
        // makes a act first.
        return {b[3] * a[0] + a[3] * b[0] + (b[1] * a[2] - b[2] * a[1]),
                b[3] * a[1] + a[3] * b[1] + (b[2] * a[0] - b[0] * a[2]),
                b[3] * a[2] + a[3] * b[2] + (b[0] * a[1] - b[1] * a[0]),
                b[3] * a[3] - (b[0] * a[0] + b[1] * a[1] + b[2] * a[2])};
    }

    // The vector turned by this rotation.
    Vec3T<T> rotate(const Vec3T<T>& v) const {
        Vec3T<T> u(v_[0], v_[1], v_[2]);
        T w = v_[3];
        // Computes v + 2w(u ^ v) + 2u ^ (u ^ v), without building a matrix. For (0, 0, 1, 0) and v
        // = (1, 0, 0), t is (0, 2, 0) and u ^ t is (-2, 0, 0), giving (-1, 0, 0).
        Vec3T<T> t = (u ^ v) * T(2);
        return v + t * w + (u ^ t);
    }
    Vec3T<T> operator*(const Vec3T<T>& v) const { return rotate(v); }

private:
    T v_[4];
};

using Quat = QuatT<Real>;

} // namespace zan
