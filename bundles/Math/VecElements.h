#pragma once
// Vector and quaternion steps on plain numbers. Vec3 and Quat build their
// objects from these, and AffineTransform::fromAxes chains them without an
// object for each intermediate value; both therefore round the same way.

#include <algorithm>
#include <array>
#include <cmath>

#include "bundles/Math/PoseElements.h"

namespace Korvo::Math::Internal {

using VecElements = std::array<double, 3>;  // x, y, z

// Vectors shorter than this have no direction for angleBetween.
inline const double kShortVector = std::ldexp(1.0, -26);
// Axes and cross products shorter than this count as zero.
inline const double kQuatEpsilon = std::ldexp(1.0, -52);

inline double length(const VecElements& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// The unit vector along v; a vector of no length stays as it is.
inline VecElements normal(const VecElements& v) {
    double l = length(v);
    if (l == 0.0) {
        return v;
    }
    double r = 1.0 / l;
    return {v[0] * r, v[1] * r, v[2] * r};
}

inline double dot(const VecElements& a, const VecElements& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

inline VecElements cross(const VecElements& a, const VecElements& b) {
    return {a[1] * b[2] - b[1] * a[2], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Crosses with the axis of the smallest absolute component.
inline VecElements orthogonalUnit(const VecElements& v) {
    double ax = std::abs(v[0]);
    double ay = std::abs(v[1]);
    double az = std::abs(v[2]);
    VecElements axis;
    if (ay > ax) {
        axis = ax < az ? VecElements{1.0, 0.0, 0.0} : VecElements{0.0, 0.0, 1.0};
    } else {
        axis = ay < az ? VecElements{0.0, 1.0, 0.0} : VecElements{0.0, 0.0, 1.0};
    }
    return normal(cross(v, axis));
}

// The signed angle from a to b about the axis; 0 when either is too short.
inline double angleBetween(const VecElements& a, const VecElements& b, const VecElements& axis) {
    if (length(a) < kShortVector || length(b) < kShortVector) {
        return 0.0;
    }
    auto na = normal(a);
    auto nb = normal(b);
    double d = dot(na, nb);
    // Written so that a NaN stays NaN.
    if (d < -1.0) {
        d = -1.0;
    } else if (d > 1.0) {
        d = 1.0;
    }
    double phi = std::acos(d);
    double s = dot(cross(na, nb), axis);
    return s < 0.0 ? -phi : phi;
}

inline QuatElements angleAxis(double angle, const VecElements& axis) {
    double l = length(axis);
    if (l < kQuatEpsilon) {
        return {0.0, 0.0, 0.0, 1.0};
    }
    double s = std::sin(angle / 2.0);
    double c = std::cos(angle / 2.0);
    double r = 1.0 / l;
    return {axis[0] * s * r, axis[1] * s * r, axis[2] * s * r, c};
}

// The shortest rotation that turns `from` to the direction of `to`.
inline QuatElements fromTo(const VecElements& from, const VecElements& to) {
    double la = length(from);
    double lb = length(to);
    auto c = cross(from, to);
    if (length(c) < kQuatEpsilon) {
        if (dot(from, to) > 0.0) {
            return {0.0, 0.0, 0.0, 1.0};
        }
        auto o = orthogonalUnit(from);
        return {o[0], o[1], o[2], 0.0};
    }
    // std::max(-1, NaN) is -1, so a NaN cosine becomes a half turn.
    double k = std::min(1.0, std::max(-1.0, dot(from, to) / (la * lb)));
    return angleAxis(std::acos(k), c);
}

// The vector part of q * (v, 0) * conj(q).
inline VecElements rotate(const QuatElements& q, const VecElements& v) {
    const double x = q[0], y = q[1], z = q[2], w = q[3];
    double vx = v[0];
    double vy = v[1];
    double vz = v[2];
    double tx = vx * w + vz * y - vy * z;
    double ty = vy * w + vx * z - vz * x;
    double tz = vz * w + vy * x - vx * y;
    double tw = -vx * x - vy * y - vz * z;
    return {w * tx - x * tw - z * ty + y * tz, w * ty - y * tw - x * tz + z * tx, w * tz - z * tw - y * tx + x * ty};
}

// Hamilton product: rotating by p * q rotates by q first, then by p.
inline QuatElements product(const QuatElements& p, const QuatElements& q) {
    double px = p[0], py = p[1], pz = p[2], pw = p[3];
    double qx = q[0], qy = q[1], qz = q[2], qw = q[3];
    return {px * qw + pw * qx + py * qz - pz * qy, pw * qy - px * qz + py * qw + pz * qx,
            pw * qz + px * qy - py * qx + pz * qw, pw * qw - px * qx - py * qy - pz * qz};
}

}  // namespace Korvo::Math::Internal
