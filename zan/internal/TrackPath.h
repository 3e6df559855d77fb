#pragma once
// The loop a track's belt takes around its wheels: the convex hull of the
// wheels' circles, each widened by half the belt's thickness, in the plane
// across the first wheel's axle, walked counter-clockwise about the axle
// from its first point in the plane's axes.

#include "zan/AffineMatrix4x4.h"
#include "zan/Vec3.h"

#include <vector>

namespace zan::Internal {

class TrackPath {
public:
    struct Circle {
        Vec3 centre;
        Real radius;
    };

    TrackPath(const std::vector<Circle>& circles, const Vec3& axle);

    Real getLength() const { return length_; }
    // The point at a distance along the loop (taken around the loop).
    Vec3 pointAt(Real distance) const;
    // The frame of a link from `distance` to `distance + length`: its origin
    // at the link's start, z along the link, y along the axle and x (y cross
    // z) in towards the wheels.
    AffineMatrix4x4 linkFrame(Real distance, Real length) const;

private:
    Vec3 origin_;
    Vec3 u_;
    Vec3 v_;
    Vec3 axle_;
    std::vector<Vec3> points_;
    std::vector<Real> lengths_;
    Real length_ = 0;
};

} // namespace zan::Internal
