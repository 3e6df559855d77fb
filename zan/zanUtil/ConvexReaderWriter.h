#pragma once
// Builds convex shapes: the convex hull of a point cloud, the points
// transformed as row vectors (v * transform + translation). Points that
// enclose no volume (fewer than four, coplanar or collinear), or that are
// not finite or lie too far out (zan::isShapePoint), are logged and yield
// null; `why`, when given, then receives the reason.

#include <string>

#include "zan/Matrix3x3.h"
#include "zan/Vec3.h"
#include "zan/ref_ptr.h"
#include "zanCollide/Convex.h"

namespace zanUtil {

class ConvexReaderWriter {
public:
    static zan::ref_ptr<zanCollide::Convex> createConvex(const zan::Vec3Vector& vertices,
                                                         const zan::Matrix3x3& transform = zan::Matrix3x3(),
                                                         const zan::Vec3& translation = zan::Vec3(),
                                                         std::string* why = nullptr);
    static zan::ref_ptr<zanCollide::Convex> createConvex(const zan::Vec3Vector* vertices,
                                                         const zan::Matrix3x3& transform = zan::Matrix3x3(),
                                                         const zan::Vec3& translation = zan::Vec3());
};

} // namespace zanUtil
