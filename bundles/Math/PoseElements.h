#pragma once
// The 4x4 matrix of a rigid pose and the quaternion of a rotation block, on
// plain numbers. Matrix4x4 builds its objects from these, and the transforms
// compose and apply poses through them without making a matrix object for
// each step; both therefore round the same way.

#include <array>
#include <cmath>

#include "bundles/Math/SquareMatrix.h"

namespace Korvo::Math::Internal {

using PoseElements = SquareElements<4>;
using QuatElements = std::array<double, 4>;  // x, y, z, w

// The unit quaternion q / |q|; a quaternion of no length stays as it is.
inline QuatElements normalised(const QuatElements& q) {
    double n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    if (!(n > 0.0)) {
        return q;
    }
    double r = 1.0 / n;
    return {q[0] * r, q[1] * r, q[2] * r, q[3] * r};
}

// Rotation by the normalised quaternion in the upper-left block, the
// position in column 3.
inline PoseElements poseElements(double px, double py, double pz, const QuatElements& rotation) {
    const QuatElements q = normalised(rotation);
    double x = q[0], y = q[1], z = q[2], w = q[3];
    double X = x + x, Y = y + y, Z = z + z;
    return {1.0 - (Y * y + Z * z), Y * x - w * Z, x * Z + Y * w, px,  //
            w * Z + Y * x, 1.0 - (Z * z + x * X), Z * y - X * w, py,  //
            x * Z - Y * w, Z * y + X * w, 1.0 - (x * X + Y * y), pz,  //
            0.0, 0.0, 0.0, 1.0};
}

inline PoseElements translationElements(double px, double py, double pz) {
    return {1, 0, 0, px, 0, 1, 0, py, 0, 0, 1, pz, 0, 0, 0, 1};
}

// The unit quaternion (w >= 0) of the upper-left block, from its largest
// diagonal candidate; ties go to w, then x, y, z.
inline QuatElements affineRotation(const PoseElements& e) {
    const double e00 = e[0], e01 = e[1], e02 = e[2];
    const double e10 = e[4], e11 = e[5], e12 = e[6];
    const double e20 = e[8], e21 = e[9], e22 = e[10];
    double tw = 1.0 + e00 + e11 + e22;
    double tx = 1.0 + e00 - e11 - e22;
    double ty = 1.0 - e00 + e11 - e22;
    double tz = 1.0 - e00 - e11 + e22;
    double t = tx > tw ? tx : tw;
    char chosen = tx > tw ? 'x' : 'w';
    if (ty > t) {
        t = ty;
        chosen = 'y';
    }
    if (tz > t) {
        t = tz;
        chosen = 'z';
    }
    double x, y, z, s;
    switch (chosen) {
        case 'w': x = e21 - e12; y = e02 - e20; z = e10 - e01; s = tw; break;
        case 'x': x = tx; y = e10 + e01; z = e02 + e20; s = e21 - e12; break;
        case 'y': x = e10 + e01; y = ty; z = e21 + e12; s = e02 - e20; break;
        default: x = e02 + e20; y = e12 + e21; z = tz; s = e10 - e01; break;
    }
    double k = (s < 0.0 ? -1.0 : 1.0) * std::sqrt(0.25 / t);
    return {x * k, y * k, z * k, s * k};
}

}  // namespace Korvo::Math::Internal
