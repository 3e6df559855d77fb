/*
 * Checks and stores the radius and height shared by capsules and cylinders, and supplies the turn
 * between ODE's axis and the local one. An accepted value is stored before changed() is called; a
 * refused one is logged and changes nothing.
 */
#include "zanCollide/AxialShape.h"

#include <cmath>

#include <spdlog/spdlog.h>

namespace zanCollide {

// Known by its type code, which the constructor can read (not so the
// virtual type name).
const char* AxialShape::kind() const {
    return getType() == CAPSULE ? "capsule" : "cylinder";
}

// The defaults go in first because a refused argument leaves the member as it was. Shape receives
// the type before the setters run, since setHeight() and kind() read it.
AxialShape::AxialShape(int type, zan::Real radius, zan::Real height) : Shape(type), radius_(0.5), height_(1) {
    setRadius(radius);
    setHeight(height);
}

AxialShape::~AxialShape() = default;

bool AxialShape::setRadius(zan::Real radius) {
    if (!zan::isLength(radius)) {
        SPDLOG_ERROR("Radius {} of {} {} is not a length above 0 and up to {} and is refused; it stays {}", radius,
                     kind(), getUuid().str(), zan::MaxLength, radius_);
        return false;
    }
    radius_ = radius;
    changed();
    return true;
}

bool AxialShape::setHeight(zan::Real height) {
    // A capsule of no height is a sphere.
    const bool usable = getType() == CAPSULE ? height == 0 || zan::isLength(height) : zan::isLength(height);
    if (!usable) {
        SPDLOG_ERROR("Height {} of {} {} is not a length up to {} and is refused; it stays {}", height, kind(),
                     getUuid().str(), zan::MaxLength, height_);
        return false;
    }
    height_ = height;
    changed();
    return true;
}

// A quarter turn about x brings the z axis onto y.
zan::AffineMatrix4x4 AxialShape::getOdeOffset() const {
    return zan::AffineMatrix4x4::rotate(zan::Quat(-M_PI / 2, zan::Vec3::X_AXIS()));
}

} // namespace zanCollide
