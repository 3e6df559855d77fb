#pragma once
// A rigid pose on plain numbers, as an AffineTransform holds it: a position
// and a rotation quaternion. The transform's product, inverse, frame from
// axes and mapping of points and directions are made of these functions, so that a chain of them worked out here,
// with one transform made at its end, rounds as the chain of transform
// objects does, without three objects made and freed for each step.

#include <cmath>
#include <memory>

#include "bundles/Math/ElementsOf.h"
#include "bundles/Math/Math.h"
#include "bundles/Math/PoseElements.h"
#include "bundles/Math/SquareMatrix.h"
#include "bundles/Math/VecElements.h"

namespace Korvo::Math::Internal {

// The identity until set: AffineTransform::create's pose.
struct PlainPose {
    VecElements position{0.0, 0.0, 0.0};
    QuatElements rotation{0.0, 0.0, 0.0, 1.0};
};

// As AffineTransform::from: an empty position is the origin, an empty rotation the identity.
inline PlainPose plainPoseOf(const Vec3* position, const Quat* rotation) {
    PlainPose pose;
    if (position) pose.position = elementsOf(*position);
    if (rotation) pose.rotation = elementsOf(*rotation);
    return pose;
}

inline PoseElements matrixOf(const PlainPose& pose) {
    return poseElements(pose.position[0], pose.position[1], pose.position[2], pose.rotation);
}

// The pose of a transform's matrix: its position column and the rotation of its block.
inline PlainPose plainPoseOf(const PoseElements& m) { return {{m[3], m[7], m[11]}, affineRotation(m)}; }

// a * b: b first, then a.
inline PlainPose composed(const PoseElements& a, const PoseElements& b) { return plainPoseOf(product<4>(a, b)); }
inline PlainPose composed(const PlainPose& a, const PlainPose& b) { return composed(matrixOf(a), matrixOf(b)); }

inline PlainPose inverted(const PlainPose& pose) {
    const QuatElements& r = pose.rotation;
    const auto m = matrixOf(pose);
    double tx = m[3], ty = m[7], tz = m[11];
    return {{-(m[0] * tx + m[4] * ty + m[8] * tz), -(m[1] * tx + m[5] * ty + m[9] * tz),
             -(m[2] * tx + m[6] * ty + m[10] * tz)},
            {-r[0], -r[1], -r[2], r[3]}};
}

// The rotation whose local z axis is the main axis and whose local x axis is
// the normal's part perpendicular to it.
inline QuatElements axesRotation(const VecElements& mainAxis, const VecElements& given) {
    const double epsilon = std::ldexp(1.0, -52);
    const VecElements a = normal(mainAxis);
    const QuatElements q1 = fromTo({0.0, 0.0, 1.0}, a);
    const VecElements n = normal(given);
    if (std::abs(dot(n, a) - 1.0) < epsilon) {
        return q1;
    }
    const double along = dot(given, a);
    const VecElements np = normal({given[0] - a[0] * along, given[1] - a[1] * along, given[2] - a[2] * along});
    const VecElements x1 = normal(rotate(q1, {1.0, 0.0, 0.0}));
    const double phi = angleBetween(x1, np, a);
    return product(angleAxis(phi, a), q1);
}

// A point and a direction mapped by a pose's matrix.
inline VecElements appliedToPoint(const PoseElements& m, const VecElements& p) {
    return {m[0] * p[0] + m[1] * p[1] + m[2] * p[2] + m[3], m[4] * p[0] + m[5] * p[1] + m[6] * p[2] + m[7],
            m[8] * p[0] + m[9] * p[1] + m[10] * p[2] + m[11]};
}
inline VecElements appliedToVector(const PoseElements& m, const VecElements& v) {
    return {m[0] * v[0] + m[1] * v[1] + m[2] * v[2], m[4] * v[0] + m[5] * v[1] + m[6] * v[2],
            m[8] * v[0] + m[9] * v[1] + m[10] * v[2]};
}

inline std::shared_ptr<AffineTransform> transformOf(const PlainPose& pose) {
    return AffineTransform::from(vec3Of(pose.position), quatOf(pose.rotation));
}

}  // namespace Korvo::Math::Internal
