#include "zanCollide/AxialShape.h"

#include <cmath>

namespace zanCollide {

AxialShape::AxialShape(int type, zan::Real radius, zan::Real height)
    : Shape(type), radius_(radius), height_(height) {}

AxialShape::~AxialShape() = default;

void AxialShape::setRadius(zan::Real radius) {
    radius_ = radius;
    changed();
}

void AxialShape::setHeight(zan::Real height) {
    height_ = height;
    changed();
}

zan::AffineMatrix4x4 AxialShape::getOdeOffset() const {
    return zan::AffineMatrix4x4::rotate(zan::Quat(-M_PI / 2, zan::Vec3::X_AXIS()));
}

} // namespace zanCollide
