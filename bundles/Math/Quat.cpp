// Quaternion algebra, (x, y, z) the vector part and w the scalar part.
// Nothing here normalises except Quat::normal and the axis of angleAxis.

#include <algorithm>
#include <cmath>

#include "bundles/Math/ElementsOf.h"
#include "bundles/Math/Math.h"

namespace Korvo::Math {

using Internal::elementsOf;
using Internal::quatOf;

// The scalar part comes last, so the identity is (0, 0, 0, 1). The length is left as given.
std::shared_ptr<Quat> Quat::fromXYZW(double x, double y, double z, double w) {
    auto q = std::make_shared<Quat>();
    q->x_ = x;
    q->y_ = y;
    q->z_ = z;
    q->w_ = w;
    return q;
}

// A quaternion without length comes back as the very same object.
std::shared_ptr<Quat> Quat::normal(std::shared_ptr<Quat> q) {
    double n = std::sqrt(q->x() * q->x() + q->y() * q->y() + q->z() * q->z() + q->w() * q->w());
    // Negating the comparison also sends a NaN length down this path, which a test for n == 0
    // would miss.
    if (!(n > 0.0)) {
        return q;
    }
    // For (0, 0, 3, 4) the length is 5 and r is 0.2, which gives (0, 0, 0.6, 0.8).
    double r = 1.0 / n;
    return fromXYZW(q->x() * r, q->y() * r, q->z() * r, q->w() * r);
}

// The axis may have any length, but one shorter than 2^-52 gives the identity whatever the angle
// is.
std::shared_ptr<Quat> Quat::angleAxis(double angle, std::shared_ptr<Vec3> axis) {
    return quatOf(Internal::angleAxis(angle, elementsOf(*axis)));
}

// The inputs need not be unit vectors. Parallel ones give the identity, and opposite ones a half
// turn about an axis orthogonal to the first.
std::shared_ptr<Quat> Quat::fromTo(std::shared_ptr<Vec3> from, std::shared_ptr<Vec3> to) {
    return quatOf(Internal::fromTo(elementsOf(*from), elementsOf(*to)));
}

// This undoes the rotation only for a unit quaternion; inverse also corrects for the length.
std::shared_ptr<Quat> Quat::conj() const { return fromXYZW(-x_, -y_, -z_, w_); }

std::shared_ptr<Quat> Quat::inverse() const {
    double m = x_ * x_ + y_ * y_ + z_ * z_ + w_ * w_;
    // Dividing by the squared length makes q * inverse the identity: (0, 0, 0, 2) has m = 4 and
    // gives (0, 0, 0, 0.5). The quaternion must not have zero length.
    return ::operator/(conj(), m);
}

// A quaternion that is not of unit length also scales the vector, by its squared length: (0, 0, 0,
// 2) turns (1, 0, 0) into (4, 0, 0).
std::shared_ptr<Vec3> Quat::rotate(std::shared_ptr<Vec3> v) const {
    return Internal::vec3Of(Internal::rotate(elementsOf(*this), elementsOf(*v)));
}

}  // namespace Korvo::Math

using Korvo::Math::Quat;

// Hamilton product: rotating by p * q rotates by q first, then by p.
std::shared_ptr<Quat> operator*(const std::shared_ptr<Quat>& p, const std::shared_ptr<Quat>& q) {
    namespace Internal = Korvo::Math::Internal;
    // The lengths of the factors multiply, so a long chain of products can drift from unit length
    // unless it is passed through Quat::normal.
    return Internal::quatOf(Internal::product(Internal::elementsOf(*p), Internal::elementsOf(*q)));
}

// As a rotation this undoes q first and then applies p, so (p / q) * q gives p back up to
// rounding.
std::shared_ptr<Quat> operator/(const std::shared_ptr<Quat>& p, const std::shared_ptr<Quat>& q) {
    return p * q->inverse();
}

// Scales w along with the vector part, so it changes the length and not the angle of the rotation.
std::shared_ptr<Quat> operator*(double s, const std::shared_ptr<Quat>& q) {
    return Quat::fromXYZW(s * q->x(), s * q->y(), s * q->z(), s * q->w());
}

std::shared_ptr<Quat> operator*(const std::shared_ptr<Quat>& q, double s) {
    return Quat::fromXYZW(q->x() * s, q->y() * s, q->z() * s, q->w() * s);
}

std::shared_ptr<Quat> operator/(const std::shared_ptr<Quat>& q, double s) {
    return Quat::fromXYZW(q->x() / s, q->y() / s, q->z() / s, q->w() / s);
}

std::shared_ptr<Quat> operator+(const std::shared_ptr<Quat>& p, const std::shared_ptr<Quat>& q) {
    return Quat::fromXYZW(p->x() + q->x(), p->y() + q->y(), p->z() + q->z(), p->w() + q->w());
}

std::shared_ptr<Quat> operator-(const std::shared_ptr<Quat>& p, const std::shared_ptr<Quat>& q) {
    return Quat::fromXYZW(p->x() - q->x(), p->y() - q->y(), p->z() - q->z(), p->w() - q->w());
}

// The negated quaternion stands for the same rotation, because rotate uses products of two
// components and the signs cancel.
std::shared_ptr<Quat> operator-(const std::shared_ptr<Quat>& q) {
    return Quat::fromXYZW(-q->x(), -q->y(), -q->z(), -q->w());
}
