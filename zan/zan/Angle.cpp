#include "zan/Angle.h"

#include "zan/AttachmentPair.h"
#include "zan/RigidBody.h"

#include <cmath>

namespace zan {

Angle::Angle(Type type, const AttachmentPair* pair) : type_(type), pair_(pair) {}

Angle::~Angle() = default;

// From the rows of the attachments' world transforms alone: the same sums
// as (first.t − second.t) · z2 and x1 · axes2ᵀ of the whole transforms.
Real Angle::measure() const {
    const Frame* first = pair_->getAttachment1()->getFrame();
    const Frame* second = pair_->getAttachment2()->getFrame();
    if (type_ == TRANSLATIONAL) return (first->worldRow(3) - second->worldRow(3)) * second->worldRow(2);
    const Vec3 x1 = first->worldRow(0);
    return std::atan2(x1 * second->worldRow(1), x1 * second->worldRow(0));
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
    const Vec3 axis = a2->getFrame()->worldRow(2);
    RigidBody* b1 = a1->getRigidBody();
    RigidBody* b2 = a2->getRigidBody();
    if (type_ == ROTATIONAL) {
        Vec3 w1 = b1 ? b1->getAngularVelocity() : Vec3();
        Vec3 w2 = b2 ? b2->getAngularVelocity() : Vec3();
        return (w1 - w2) * axis;
    }
    Vec3 p = a1->getFrame()->worldRow(3);
    Vec3 v1 = b1 ? b1->getPointVelocity(p) : Vec3();
    Vec3 v2 = b2 ? b2->getPointVelocity(p) : Vec3();
    return (v1 - v2) * axis;
}

} // namespace zan
