// Quaternion algebra, (x, y, z) the vector part and w the scalar part.
// Nothing here normalises except Quat::normal and the axis of angleAxis.

#include <algorithm>
#include <cmath>

#include "bundles/Math/Math.h"

namespace Korvo::Math {

namespace {
// Axes and cross products shorter than this count as zero.
const double kQuatEpsilon = std::ldexp(1.0, -52);
}  // namespace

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
    if (!(n > 0.0)) {
        return q;
    }
    double r = 1.0 / n;
    return fromXYZW(q->x() * r, q->y() * r, q->z() * r, q->w() * r);
}

std::shared_ptr<Quat> Quat::angleAxis(double angle, std::shared_ptr<Vec3> axis) {
    double l = axis->length();
    if (l < kQuatEpsilon) {
        return fromXYZW(0.0, 0.0, 0.0, 1.0);
    }
    double s = std::sin(angle / 2.0);
    double c = std::cos(angle / 2.0);
    double r = 1.0 / l;
    return fromXYZW(axis->x() * s * r, axis->y() * s * r, axis->z() * s * r, c);
}

std::shared_ptr<Quat> Quat::fromTo(std::shared_ptr<Vec3> from, std::shared_ptr<Vec3> to) {
    double la = from->length();
    double lb = to->length();
    auto c = from->cross(to);
    if (c->length() < kQuatEpsilon) {
        if (from->dot(to) > 0.0) {
            return fromXYZW(0.0, 0.0, 0.0, 1.0);
        }
        auto o = from->getOrthogonalUnitVector();
        return fromXYZW(o->x(), o->y(), o->z(), 0.0);
    }
    // std::max(-1, NaN) is -1, so a NaN cosine becomes a half turn.
    double k = std::min(1.0, std::max(-1.0, from->dot(to) / (la * lb)));
    return angleAxis(std::acos(k), c);
}

std::shared_ptr<Quat> Quat::conj() const { return fromXYZW(-x_, -y_, -z_, w_); }

std::shared_ptr<Quat> Quat::inverse() const {
    double m = x_ * x_ + y_ * y_ + z_ * z_ + w_ * w_;
    return ::operator/(conj(), m);
}

// The vector part of q * (v, 0) * conj(q).
std::shared_ptr<Vec3> Quat::rotate(std::shared_ptr<Vec3> v) const {
    double vx = v->x();
    double vy = v->y();
    double vz = v->z();
    double tx = vx * w_ + vz * y_ - vy * z_;
    double ty = vy * w_ + vx * z_ - vz * x_;
    double tz = vz * w_ + vy * x_ - vx * y_;
    double tw = -vx * x_ - vy * y_ - vz * z_;
    return Vec3::fromXYZ(w_ * tx - x_ * tw - z_ * ty + y_ * tz, w_ * ty - y_ * tw - x_ * tz + z_ * tx,
                         w_ * tz - z_ * tw - y_ * tx + x_ * ty);
}

}  // namespace Korvo::Math

using Korvo::Math::Quat;

// Hamilton product: rotating by p * q rotates by q first, then by p.
std::shared_ptr<Quat> operator*(const std::shared_ptr<Quat>& p, const std::shared_ptr<Quat>& q) {
    double px = p->x(), py = p->y(), pz = p->z(), pw = p->w();
    double qx = q->x(), qy = q->y(), qz = q->z(), qw = q->w();
    return Quat::fromXYZW(px * qw + pw * qx + py * qz - pz * qy, pw * qy - px * qz + py * qw + pz * qx,
                          pw * qz + px * qy - py * qx + pz * qw, pw * qw - px * qx - py * qy - pz * qz);
}

std::shared_ptr<Quat> operator/(const std::shared_ptr<Quat>& p, const std::shared_ptr<Quat>& q) {
    return p * q->inverse();
}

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

std::shared_ptr<Quat> operator-(const std::shared_ptr<Quat>& q) {
    return Quat::fromXYZW(-q->x(), -q->y(), -q->z(), -q->w());
}
