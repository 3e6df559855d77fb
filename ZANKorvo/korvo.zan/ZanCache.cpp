/*
 * Keeps collision shapes by UUID text after taking them out of the geometries that held them.
 * cacheShapes walks the assembly tree, and cacheGeometry splits each geometry's shape into leaves,
 * stores them and then detaches them. Reads leave the stored entry in place, and the consumed
 * marks are a separate set that no read or write here consults.
 */
#include "korvo.zan/ZanCache.h"

#include <spdlog/spdlog.h>

#include "korvo.zan/AssemblyTree.h"
#include "korvo.zan/export/LeafShapes.h"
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
        // emplace does not overwrite an existing key, so the old entry has to go first for the new
        // shape to be stored.
        shapes.erase(it);
    }
    shapes.emplace(key, std::make_pair(shape, shape->getLocalTransform()));
}

void ZanCache::cacheShapes(const zanSDK::AssemblyRef& root) {
    if (!root) {
        return;
    }
    for (const zanSDK::Assembly* assembly : Internal::listAssemblies(*root, Internal::AssemblyOrder::HoldersFirst)) {
        for (const auto& body : assembly->getRigidBodies()) {
            for (const auto& geometry : body->getGeometries()) {
                cacheGeometry(geometry);
            }
        }
        // A free triangle mesh is exported by its UUID as a body's is, so its
        // shape must be here too for the mapping to find.
        for (const auto& geometry : assembly->getGeometries()) {
            if (!geometry->getRigidBody()) {
                cacheGeometry(geometry);
            }
        }
    }
}

void ZanCache::cacheGeometry(const zanCollide::GeometryRef& geometry) {
    zanCollide::ShapeRef shape = geometry->getShape();
    if (!shape) {
        return;
    }
    Internal::LeafShapes leaves;
    // The placement in the geometry is computed but not stored; the cache keeps the leaf's own
    // local transform, which is relative to its direct parent.
    Internal::collectLeafShapes(shape, zan::AffineMatrix4x4(), leaves);
    for (const auto& [leaf, placement] : leaves) {
        writeCollisionShape(leaf);
    }
    // Taken out after all are written, so that the walk does not run over a
    // list that is changing.
    for (const auto& [leaf, placement] : leaves) {
        // A leaf inside a composite is removed from that composite, which itself stays in the
        // geometry, emptied. A leaf without a parent hangs directly on the geometry.
        if (zanCollide::CompositeShape* parent = leaf->getParent()) {
            parent->remove(leaf.get());
        } else {
            geometry->remove(leaf.get());
        }
    }
}

// Any text is accepted, also one with no stored shape; a repeated mark changes nothing.
void ZanCache::flagAsConsumed(const std::string& uuid) { consumed.insert(uuid); }

bool ZanCache::isConsumed(const std::string& uuid) const { return consumed.count(uuid) != 0; }

}  // namespace KorvoZan
