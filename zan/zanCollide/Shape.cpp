/*
 * Keeps a shape's placement and its link to the holding geometry. A new local transform goes
 * through changed(), which looks that geometry up by way of the parents and notifies it, if there
 * is one.
 */
#include "zanCollide/Shape.h"

#include "zanCollide/CompositeShape.h"
#include "zanCollide/Geometry.h"

namespace zanCollide {

Shape::Shape(int type) : type_(type) {}

// Leaves geometry_ and parent_ null, so a copy starts outside any geometry or composite.
Shape::Shape(const Shape& other)
    : zan::Referenced(other),
      type_(other.type_),
      localTransform_(other.localTransform_),
      renderData_(other.renderData_) {}

Shape::~Shape() = default;

void Shape::setLocalTransform(const zan::AffineMatrix4x4& transform) {
    localTransform_ = transform;
    changed();
}

Geometry* Shape::getGeometry() const {
    if (parent_) return parent_->getGeometry();
    return geometry_.get();
}

void Shape::setGeometry(Geometry* geometry) {
    geometry_ = geometry;
}

void Shape::changed() {
    if (Geometry* geometry = getGeometry()) geometry->shapeChanged();
}

} // namespace zanCollide
