#include "zanUtil/ConvexReaderWriter.h"

#include "internal/ConvexHull.h"

#include <spdlog/spdlog.h>

namespace zanUtil {

zan::ref_ptr<zanCollide::Convex> ConvexReaderWriter::createConvex(const zan::Vec3Vector& vertices,
                                                                  const zan::Matrix3x3& transform,
                                                                  const zan::Vec3& translation, std::string* why) {
    zan::Vec3Vector placed;
    placed.reserve(vertices.size());
    for (const zan::Vec3& v : vertices) placed.push_back(v * transform + translation);
    zan::Internal::ConvexHull hull;
    std::string error;
    if (!zan::Internal::buildConvexHull(placed, hull, error)) {
        SPDLOG_ERROR("Cannot build a convex shape from {} points: {}", vertices.size(), error);
        if (why) *why = error;
        return nullptr;
    }
    return new zanCollide::Convex(hull.vertices, hull.triangles);
}

zan::ref_ptr<zanCollide::Convex> ConvexReaderWriter::createConvex(const zan::Vec3Vector* vertices,
                                                                  const zan::Matrix3x3& transform,
                                                                  const zan::Vec3& translation) {
    if (!vertices) {
        SPDLOG_ERROR("Cannot build a convex shape without points");
        return nullptr;
    }
    return createConvex(*vertices, transform, translation);
}

} // namespace zanUtil
