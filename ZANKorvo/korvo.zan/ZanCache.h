#pragma once
// An in-memory store of engine collision shapes keyed by the text of each
// shape's UUID, with the set of UUIDs whose shape a reader has taken. The
// scene import fills it; the engine mapping builds geometries around the
// cached shapes that a model's "uuid" annotations name.

#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

#include "zan/AffineMatrix4x4.h"
#include "zanCollide/Geometry.h"
#include "zanCollide/Shape.h"
#include "zanSDK/Assembly.h"

namespace KorvoZan {

class ZanCache {
public:
    ZanCache();

    // The stored shape as a new reference; no value for an unknown UUID.
    std::optional<zanCollide::ShapeRef> readCollisionShape(const std::string& uuid) const;
    // The stored shape and the local transform it had when written.
    std::optional<std::pair<zanCollide::ShapeRef, zan::AffineMatrix4x4>> readCollisionShapeAndTransform(
        const std::string& uuid) const;
    // Stores the shape under its UUID text; the last write of a UUID wins.
    void writeCollisionShape(const zanCollide::ShapeRef& shape);
    // Moves the shapes of the assembly's geometries, of its bodies and free
    // ones, sub-assemblies included, into the cache and out of their
    // geometries. A composite is taken apart into its leaf shapes, as the
    // scene export writes them.
    void cacheShapes(const zanSDK::AssemblyRef& assembly);

    void flagAsConsumed(const std::string& uuid);
    bool isConsumed(const std::string& uuid) const;

private:
    void cacheGeometry(const zanCollide::GeometryRef& geometry);

    std::unordered_map<std::string, std::pair<zanCollide::ShapeRef, zan::AffineMatrix4x4>> shapes;
    std::set<std::string> consumed;
};

}  // namespace KorvoZan
