// Three-component vector algebra. Every result is a new object; operands are
// never changed.

#include <cmath>

#include "bundles/Math/ElementsOf.h"
#include "bundles/Math/Math.h"

namespace Korvo::Math {

using Internal::elementsOf;
using Internal::vec3Of;

// The factories, the operators and, through vec3Of, the methods hand out fresh vectors, so a
// result can be kept without affecting its operands.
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

double Vec3::length() const { return Internal::length(elementsOf(*this)); }

// A vector of zero length yields a zero vector rather than NaN, so a caller that needs a direction
// must test for it.
std::shared_ptr<Vec3> Vec3::normal() const { return vec3Of(Internal::normal(elementsOf(*this))); }

double Vec3::dot(std::shared_ptr<Vec3> v) const { return Internal::dot(elementsOf(*this), elementsOf(*v)); }

// Right-handed: X cross Y is Z, and swapping the operands flips the sign.
std::shared_ptr<Vec3> Vec3::cross(std::shared_ptr<Vec3> v) const {
    return vec3Of(Internal::cross(elementsOf(*this), elementsOf(*v)));
}

// For (0, 0, 2) the y axis is picked, the cross product is (-2, 0, 0) and the result is (-1, 0,
// 0). A zero vector has no orthogonal direction and comes back as zero.
std::shared_ptr<Vec3> Vec3::getOrthogonalUnitVector() const {
    return vec3Of(Internal::orthogonalUnit(elementsOf(*this)));
}

// The axis only decides the sign, so its length does not matter: from X to Y is pi / 2 about Z and
// -pi / 2 about -Z.
double Vec3::angleBetweenVectors(std::shared_ptr<Vec3> a, std::shared_ptr<Vec3> b, std::shared_ptr<Vec3> axis) {
    return Internal::angleBetween(elementsOf(*a), elementsOf(*b), elementsOf(*axis));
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

// This is the dot product, not the cross product, which has no operator here.
double operator*(const std::shared_ptr<Vec3>& a, const std::shared_ptr<Vec3>& b) { return a->dot(b); }

// Each component is divided by s directly, and a zero s is not caught.
std::shared_ptr<Vec3> operator/(const std::shared_ptr<Vec3>& v, double s) {
    return Vec3::fromXYZ(v->x() / s, v->y() / s, v->z() / s);
}

std::shared_ptr<Vec3> operator-(const std::shared_ptr<Vec3>& v) { return Vec3::fromXYZ(-v->x(), -v->y(), -v->z()); }
