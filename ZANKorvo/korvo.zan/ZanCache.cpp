#include "korvo.zan/ZanCache.h"

#include <spdlog/spdlog.h>

#include "zan/RigidBody.h"
#include "zanCollide/Geometry.h"

namespace KorvoZan {

ZanCache::ZanCache() { shapes.max_load_factor(1.0f); }

std::optional<zanCollide::ShapeRef> ZanCache::readCollisionShape(const std::string& uuid) const {
    auto it = shapes.find(uuid);
    if (it == shapes.end()) {
        return std::nullopt;
    }
    return it->second.first;
}

std::optional<std::pair<zanCollide::ShapeRef, zan::AffineMatrix4x4>> ZanCache::readCollisionShapeAndTransform(
    const std::string& uuid) const {
    auto it = shapes.find(uuid);
    if (it == shapes.end()) {
        return std::nullopt;
    }
    return it->second;
}

void ZanCache::writeCollisionShape(const zanCollide::ShapeRef& shape) {
    if (!shape) {
        return;
    }
    std::string key = shape->getUuid().str();
    SPDLOG_TRACE("Writing {} to shape cache", key);
    auto it = shapes.find(key);
    if (it != shapes.end()) {
        SPDLOG_WARN("Cache collision for shape uuid: {}", key);
        shapes.erase(it);
    }
    shapes.emplace(key, std::make_pair(shape, shape->getLocalTransform()));
}

void ZanCache::cacheShapes(const zanSDK::AssemblyRef& assembly) {
    if (!assembly) {
        return;
    }
    for (const auto& body : assembly->getRigidBodies()) {
        for (const auto& geometry : body->getGeometries()) {
            zanCollide::ShapeRef shape = geometry->getShape();
            if (!shape) {
                continue;
            }
            if (shape->getType() != zanCollide::Shape::COMPOSITE) {
                writeCollisionShape(shape);
                geometry->remove(shape.get());
                continue;
            }
            // The children are written first and taken out afterwards, so
            // the walk does not run over a list that is changing.
            zanCollide::ShapeRefVector children = geometry->getShapes();
            for (const auto& child : children) {
                writeCollisionShape(child);
            }
            for (const auto& child : children) {
                geometry->remove(child.get());
            }
        }
    }
    for (const auto& child : assembly->getAssemblies()) {
        cacheShapes(child);
    }
}

void ZanCache::flagAsConsumed(const std::string& uuid) { consumed.insert(uuid); }

bool ZanCache::isConsumed(const std::string& uuid) const { return consumed.count(uuid) != 0; }

}  // namespace KorvoZan
