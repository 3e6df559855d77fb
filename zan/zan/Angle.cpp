#include "zan/Angle.h"

#include "zan/AttachmentPair.h"
#include "zan/RigidBody.h"

#include <cmath>

namespace zan {

Angle::Angle(Type type, const AttachmentPair* pair) : type_(type), pair_(pair) {}

Angle::~Angle() = default;

// Read in place, without copying the transforms: the same sums as
// (first.t − second.t) · z2 and x1 · axes2ᵀ.
Real Angle::measure() const {
    const AffineMatrix4x4& first = pair_->getAttachment1()->getFrame()->worldMatrix();
    const AffineMatrix4x4& second = pair_->getAttachment2()->getFrame()->worldMatrix();
    if (type_ == TRANSLATIONAL) {
        const Vec3 d = first.getTranslate() - second.getTranslate();
        return d[0] * second(2, 0) + d[1] * second(2, 1) + d[2] * second(2, 2);
    }
    const Real x = first(0, 0) * second(0, 0) + first(0, 1) * second(0, 1) + first(0, 2) * second(0, 2);
    const Real y = first(0, 0) * second(1, 0) + first(0, 1) * second(1, 1) + first(0, 2) * second(1, 2);
    return std::atan2(y, x);
}

void Angle::update(Real elapsed) {
    Real now = measure();
    if (type_ == ROTATIONAL && measured_) {
        // The turn nearest to what the rate made of the elapsed time.
        Real expected = elapsed > 0 ? getRate() * elapsed : 0;
        if (!isFinite(expected)) expected = 0;
        Real turn = expected + std::remainder(now - lastMeasured_ - expected, 2 * M_PI);
        value_ += turn;
    } else {
        value_ = now;
    }
    lastMeasured_ = now;
    measured_ = true;
}

Real Angle::getRate() const {
    const Attachment* a1 = pair_->getAttachment1();
    const Attachment* a2 = pair_->getAttachment2();
    const AffineMatrix4x4& m2 = a2->getFrame()->worldMatrix();
    const Vec3 axis(m2(2, 0), m2(2, 1), m2(2, 2));
    RigidBody* b1 = a1->getRigidBody();
    RigidBody* b2 = a2->getRigidBody();
    if (type_ == ROTATIONAL) {
        Vec3 w1 = b1 ? b1->getAngularVelocity() : Vec3();
        Vec3 w2 = b2 ? b2->getAngularVelocity() : Vec3();
        return (w1 - w2) * axis;
    }
    Vec3 p = a1->getFrame()->worldMatrix().getTranslate();
    Vec3 v1 = b1 ? b1->getPointVelocity(p) : Vec3();
    Vec3 v2 = b2 ? b2->getPointVelocity(p) : Vec3();
    return (v1 - v2) * axis;
}

} // namespace zan
