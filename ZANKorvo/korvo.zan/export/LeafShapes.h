#pragma once
// The shapes of a geometry that collide: a composite's children (and
// theirs), each with its placement in the geometry, as the engine places
// them. The scene export writes one geometry model per leaf, and the shape
// cache keeps the leaves under their UUIDs.

#include <utility>
#include <vector>

#include "zan/AffineMatrix4x4.h"
#include "zanCollide/CompositeShape.h"
#include "zanCollide/Shape.h"

namespace KorvoZan::Internal {

using LeafShapes = std::vector<std::pair<zanCollide::ShapeRef, zan::AffineMatrix4x4>>;

inline void collectLeafShapes(const zanCollide::ShapeRef& shape, const zan::AffineMatrix4x4& to_geometry,
                              LeafShapes& leaves) {
    const zan::AffineMatrix4x4 placed = shape->getLocalTransform() * to_geometry;
    if (shape->getType() != zanCollide::Shape::COMPOSITE) {
        leaves.emplace_back(shape, placed);
        return;
    }
    for (const auto& child : static_cast<zanCollide::CompositeShape*>(shape.get())->getChildren()) {
        collectLeafShapes(child, placed, leaves);
    }
}

}  // namespace KorvoZan::Internal
