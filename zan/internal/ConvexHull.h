#pragma once
// The convex hull of a point set as an outward-wound triangle list, built
// incrementally. Coplanar, collinear or coincident point sets have no hull.

#include "zan/Vec3.h"

#include <string>

namespace zan::Internal {

struct ConvexHull {
    Vec3Vector vertices;
    UInt32Vector triangles;
};

// False, with the reason, when the points span no volume.
bool buildConvexHull(const Vec3Vector& points, ConvexHull& hull, std::string& error);

} // namespace zan::Internal
