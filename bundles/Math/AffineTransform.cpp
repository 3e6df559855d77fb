// Rigid poses: a position and a rotation quaternion. A transform maps p to
// R p + position, with R the rotation of the normalised quaternion. An empty
// position counts as the origin and an empty rotation as the identity.

#include <cmath>

#include "bundles/Math/Math.h"

namespace Korvo::Math {

namespace {

const double kEpsilon = std::ldexp(1.0, -52);

std::shared_ptr<Matrix4x4> poseMatrix(const AffineTransform& t) {
    return Matrix4x4::fromVec3Quat(t.position(), t.rotation());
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
// the normal's part perpendicular to it.
std::shared_ptr<AffineTransform> AffineTransform::fromAxes(std::shared_ptr<Vec3> main_axis,
                                                           std::shared_ptr<Vec3> normal,
                                                           std::shared_ptr<Vec3> position) {
    auto a = main_axis->normal();
    auto q1 = Quat::fromTo(Vec3::Z_AXIS(), a);
    auto n = normal->normal();
    if (std::abs(n->dot(a) - 1.0) < kEpsilon) {
        return from(std::move(position), q1);
    }
    auto np = (normal - a * normal->dot(a))->normal();
    auto x1 = q1->rotate(Vec3::X_AXIS())->normal();
    double phi = Vec3::angleBetweenVectors(x1, np, a);
    return from(std::move(position), Quat::angleAxis(phi, a) * q1);
}

std::shared_ptr<AffineTransform> AffineTransform::inverse() const {
    auto q = rotation_ ? Quat::fromXYZW(-rotation_->x(), -rotation_->y(), -rotation_->z(), rotation_->w())
                       : Quat::fromXYZW(-0.0, -0.0, -0.0, 1.0);
    auto m = poseMatrix(*this);
    double tx = m->e03(), ty = m->e13(), tz = m->e23();
    auto p = Vec3::fromXYZ(-(m->e00() * tx + m->e10() * ty + m->e20() * tz),
                           -(m->e01() * tx + m->e11() * ty + m->e21() * tz),
                           -(m->e02() * tx + m->e12() * ty + m->e22() * tz));
    return from(p, q);
}

std::shared_ptr<Vec3> AffineTransform::transformVec3Point(std::shared_ptr<Vec3> p) const {
    auto m = poseMatrix(*this);
    return Vec3::fromXYZ(m->e00() * p->x() + m->e01() * p->y() + m->e02() * p->z() + m->e03(),
                         m->e10() * p->x() + m->e11() * p->y() + m->e12() * p->z() + m->e13(),
                         m->e20() * p->x() + m->e21() * p->y() + m->e22() * p->z() + m->e23());
}

std::shared_ptr<Vec3> AffineTransform::transformVec3Vector(std::shared_ptr<Vec3> v) const {
    auto m = poseMatrix(*this);
    return Vec3::fromXYZ(m->e00() * v->x() + m->e01() * v->y() + m->e02() * v->z(),
                         m->e10() * v->x() + m->e11() * v->y() + m->e12() * v->z(),
                         m->e20() * v->x() + m->e21() * v->y() + m->e22() * v->z());
}

}  // namespace Korvo::Math

using Korvo::Math::AffineTransform;

// Applies b first, then a; the result's rotation has w >= 0.
std::shared_ptr<AffineTransform> operator*(const std::shared_ptr<AffineTransform>& a,
                                           const std::shared_ptr<AffineTransform>& b) {
    auto m = Korvo::Math::poseMatrix(*a) * Korvo::Math::poseMatrix(*b);
    return AffineTransform::from(m->getAffineTranslation(), m->getAffineRotation());
}
