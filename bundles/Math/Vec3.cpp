// Three-component vector algebra. Every result is a new object; operands are
// never changed.

#include <cmath>

#include "bundles/Math/Math.h"

namespace Korvo::Math {

namespace {
// Vectors shorter than this have no direction for angleBetweenVectors.
const double kShortVector = std::ldexp(1.0, -26);
}  // namespace

std::shared_ptr<Vec3> Vec3::fromXYZ(double x, double y, double z) {
    auto v = std::make_shared<Vec3>();
    v->x_ = x;
    v->y_ = y;
    v->z_ = z;
    return v;
}

std::shared_ptr<Vec3> Vec3::X_AXIS() { return fromXYZ(1.0, 0.0, 0.0); }

std::shared_ptr<Vec3> Vec3::Y_AXIS() { return fromXYZ(0.0, 1.0, 0.0); }

std::shared_ptr<Vec3> Vec3::Z_AXIS() { return fromXYZ(0.0, 0.0, 1.0); }

double Vec3::length() const { return std::sqrt(x_ * x_ + y_ * y_ + z_ * z_); }

std::shared_ptr<Vec3> Vec3::normal() const {
    double l = length();
    if (l == 0.0) {
        return fromXYZ(x_, y_, z_);
    }
    double r = 1.0 / l;
    return fromXYZ(x_ * r, y_ * r, z_ * r);
}

double Vec3::dot(std::shared_ptr<Vec3> v) const { return x_ * v->x() + y_ * v->y() + z_ * v->z(); }

std::shared_ptr<Vec3> Vec3::cross(std::shared_ptr<Vec3> v) const {
    return fromXYZ(y_ * v->z() - v->y() * z_, z_ * v->x() - x_ * v->z(), x_ * v->y() - y_ * v->x());
}

// Crosses with the axis of the smallest absolute component.
std::shared_ptr<Vec3> Vec3::getOrthogonalUnitVector() const {
    double ax = std::abs(x_);
    double ay = std::abs(y_);
    double az = std::abs(z_);
    std::shared_ptr<Vec3> axis;
    if (ay > ax) {
        axis = ax < az ? X_AXIS() : Z_AXIS();
    } else {
        axis = ay < az ? Y_AXIS() : Z_AXIS();
    }
    return cross(axis)->normal();
}

double Vec3::angleBetweenVectors(std::shared_ptr<Vec3> a, std::shared_ptr<Vec3> b, std::shared_ptr<Vec3> axis) {
    if (a->length() < kShortVector || b->length() < kShortVector) {
        return 0.0;
    }
    auto na = a->normal();
    auto nb = b->normal();
    double d = na->dot(nb);
    // Written so that a NaN stays NaN.
    if (d < -1.0) {
        d = -1.0;
    } else if (d > 1.0) {
        d = 1.0;
    }
    double phi = std::acos(d);
    double s = na->cross(nb)->dot(axis);
    return s < 0.0 ? -phi : phi;
}

}  // namespace Korvo::Math

using Korvo::Math::Vec3;

std::shared_ptr<Vec3> operator+(const std::shared_ptr<Vec3>& a, const std::shared_ptr<Vec3>& b) {
    return Vec3::fromXYZ(a->x() + b->x(), a->y() + b->y(), a->z() + b->z());
}

std::shared_ptr<Vec3> operator-(const std::shared_ptr<Vec3>& a, const std::shared_ptr<Vec3>& b) {
    return Vec3::fromXYZ(a->x() - b->x(), a->y() - b->y(), a->z() - b->z());
}

std::shared_ptr<Vec3> operator*(double s, const std::shared_ptr<Vec3>& v) {
    return Vec3::fromXYZ(s * v->x(), s * v->y(), s * v->z());
}

std::shared_ptr<Vec3> operator*(const std::shared_ptr<Vec3>& v, double s) {
    return Vec3::fromXYZ(v->x() * s, v->y() * s, v->z() * s);
}

double operator*(const std::shared_ptr<Vec3>& a, const std::shared_ptr<Vec3>& b) { return a->dot(b); }

std::shared_ptr<Vec3> operator/(const std::shared_ptr<Vec3>& v, double s) {
    return Vec3::fromXYZ(v->x() / s, v->y() / s, v->z() / s);
}

std::shared_ptr<Vec3> operator-(const std::shared_ptr<Vec3>& v) { return Vec3::fromXYZ(-v->x(), -v->y(), -v->z()); }
