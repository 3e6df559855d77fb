// Two-component vector algebra. Every result is a new object; operands are
// never changed.

#include <cmath>

#include "bundles/Math/Math.h"

namespace Korvo::Math {

std::shared_ptr<Vec2> Vec2::fromXY(double x, double y) {
    auto v = std::make_shared<Vec2>();
    v->x_ = x;
    v->y_ = y;
    return v;
}

std::shared_ptr<Vec2> Vec2::X_AXIS() { return fromXY(1.0, 0.0); }

std::shared_ptr<Vec2> Vec2::Y_AXIS() { return fromXY(0.0, 1.0); }

// The squares are summed directly, so components beyond about 1e154 overflow and give an infinite
// length.
double Vec2::length() const { return std::sqrt(x_ * x_ + y_ * y_); }

std::shared_ptr<Vec2> Vec2::normal() const {
    double l = length();
    // Avoids dividing by zero. The result is still a new object, unlike Quat::normal, which hands
    // back its argument.
    if (l == 0.0) {
        return fromXY(x_, y_);
    }
    // One division and two products: (3, 4) has length 5, so r is 0.2 and the result is (0.6, 0.8)
    // up to rounding.
    double r = 1.0 / l;
    return fromXY(x_ * r, y_ * r);
}

double Vec2::dot(std::shared_ptr<Vec2> v) const { return x_ * v->x() + y_ * v->y(); }

}  // namespace Korvo::Math

using Korvo::Math::Vec2;

std::shared_ptr<Vec2> operator+(const std::shared_ptr<Vec2>& a, const std::shared_ptr<Vec2>& b) {
    return Vec2::fromXY(a->x() + b->x(), a->y() + b->y());
}

std::shared_ptr<Vec2> operator-(const std::shared_ptr<Vec2>& a, const std::shared_ptr<Vec2>& b) {
    return Vec2::fromXY(a->x() - b->x(), a->y() - b->y());
}

std::shared_ptr<Vec2> operator*(double s, const std::shared_ptr<Vec2>& v) { return Vec2::fromXY(s * v->x(), s * v->y()); }

std::shared_ptr<Vec2> operator*(const std::shared_ptr<Vec2>& v, double s) { return Vec2::fromXY(v->x() * s, v->y() * s); }

// Between two vectors the star is the dot product and yields a number: (1, 2) * (3, 4) is 11.
double operator*(const std::shared_ptr<Vec2>& a, const std::shared_ptr<Vec2>& b) { return a->dot(b); }

// Divides each component by s itself, so rounding can differ from multiplying by 1 / s. A zero s
// is not caught.
std::shared_ptr<Vec2> operator/(const std::shared_ptr<Vec2>& v, double s) { return Vec2::fromXY(v->x() / s, v->y() / s); }

std::shared_ptr<Vec2> operator-(const std::shared_ptr<Vec2>& v) { return Vec2::fromXY(-v->x(), -v->y()); }
