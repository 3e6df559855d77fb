// Rigid poses: a position and a rotation quaternion. A transform maps p to
// R p + position, with R the rotation of the normalised quaternion. An empty
// position counts as the origin and an empty rotation as the identity.

#include <cmath>

#include "bundles/Math/ElementsOf.h"
#include "bundles/Math/Math.h"
#include "bundles/Math/PoseElements.h"

namespace Korvo::Math {

namespace {

const double kEpsilon = std::ldexp(1.0, -52);

// The elements Matrix4x4::fromVec3Quat gives the transform's matrix.
Internal::PoseElements poseMatrix(const AffineTransform& t) {
    const auto position = t.position();
    const auto rotation = t.rotation();
    double px = position ? position->x() : 0.0;
    double py = position ? position->y() : 0.0;
    double pz = position ? position->z() : 0.0;
    if (!rotation) {
        return Internal::translationElements(px, py, pz);
    }
    return Internal::poseElements(px, py, pz, {rotation->x(), rotation->y(), rotation->z(), rotation->w()});
}

}  // namespace

std::shared_ptr<AffineTransform> AffineTransform::create() { return from(nullptr, nullptr); }

// Keeps the very objects it is given.
std::shared_ptr<AffineTransform> AffineTransform::from(std::shared_ptr<Vec3> position, std::shared_ptr<Quat> rotation) {
    auto t = std::make_shared<AffineTransform>();
    t->position_ = position ? std::move(position) : Vec3::fromXYZ(0.0, 0.0, 0.0);
    t->rotation_ = rotation ? std::move(rotation) : Quat::fromXYZW(0.0, 0.0, 0.0, 1.0);
    return t;
}

std::shared_ptr<AffineTransform> AffineTransform::inverseOf(std::shared_ptr<Vec3> position,
                                                            std::shared_ptr<Quat> rotation) {
    return from(std::move(position), std::move(rotation))->inverse();
}

// The frame whose local z axis is the main axis and whose local x axis is
// the normal's part perpendicular to it; worked out on plain numbers, as a
// load makes one for many connectors.
std::shared_ptr<AffineTransform> AffineTransform::fromAxes(std::shared_ptr<Vec3> main_axis,
                                                           std::shared_ptr<Vec3> normal,
                                                           std::shared_ptr<Vec3> position) {
    namespace In = Internal;
    const In::VecElements a = In::normal(In::elementsOf(*main_axis));
    const In::QuatElements q1 = In::fromTo({0.0, 0.0, 1.0}, a);
    const In::VecElements given = In::elementsOf(*normal);
    const In::VecElements n = In::normal(given);
    if (std::abs(In::dot(n, a) - 1.0) < kEpsilon) {
        return from(std::move(position), In::quatOf(q1));
    }
    const double along = In::dot(given, a);
    const In::VecElements np = In::normal({given[0] - a[0] * along, given[1] - a[1] * along, given[2] - a[2] * along});
    const In::VecElements x1 = In::normal(In::rotate(q1, {1.0, 0.0, 0.0}));
    const double phi = In::angleBetween(x1, np, a);
    return from(std::move(position), In::quatOf(In::product(In::angleAxis(phi, a), q1)));
}

std::shared_ptr<AffineTransform> AffineTransform::inverse() const {
    auto q = rotation_ ? Quat::fromXYZW(-rotation_->x(), -rotation_->y(), -rotation_->z(), rotation_->w())
                       : Quat::fromXYZW(-0.0, -0.0, -0.0, 1.0);
    const auto m = poseMatrix(*this);
    double tx = m[3], ty = m[7], tz = m[11];
    auto p = Vec3::fromXYZ(-(m[0] * tx + m[4] * ty + m[8] * tz),
                           -(m[1] * tx + m[5] * ty + m[9] * tz),
                           -(m[2] * tx + m[6] * ty + m[10] * tz));
    return from(p, q);
}

std::shared_ptr<Vec3> AffineTransform::transformVec3Point(std::shared_ptr<Vec3> p) const {
    const auto m = poseMatrix(*this);
    return Vec3::fromXYZ(m[0] * p->x() + m[1] * p->y() + m[2] * p->z() + m[3],
                         m[4] * p->x() + m[5] * p->y() + m[6] * p->z() + m[7],
                         m[8] * p->x() + m[9] * p->y() + m[10] * p->z() + m[11]);
}

std::shared_ptr<Vec3> AffineTransform::transformVec3Vector(std::shared_ptr<Vec3> v) const {
    const auto m = poseMatrix(*this);
    return Vec3::fromXYZ(m[0] * v->x() + m[1] * v->y() + m[2] * v->z(),
                         m[4] * v->x() + m[5] * v->y() + m[6] * v->z(),
                         m[8] * v->x() + m[9] * v->y() + m[10] * v->z());
}

}  // namespace Korvo::Math

using Korvo::Math::AffineTransform;

// Applies b first, then a; the result's rotation has w >= 0.
std::shared_ptr<AffineTransform> operator*(const std::shared_ptr<AffineTransform>& a,
                                           const std::shared_ptr<AffineTransform>& b) {
    namespace Internal = Korvo::Math::Internal;
    const auto m = Internal::product<4>(Korvo::Math::poseMatrix(*a), Korvo::Math::poseMatrix(*b));
    const auto q = Internal::affineRotation(m);
    return AffineTransform::from(Korvo::Math::Vec3::fromXYZ(m[3], m[7], m[11]),
                                 Korvo::Math::Quat::fromXYZW(q[0], q[1], q[2], q[3]));
}
