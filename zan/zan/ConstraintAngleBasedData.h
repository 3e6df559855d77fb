#pragma once
// What a one-degree-of-freedom controller acts on: a constraint's attachment
// pair and one of its angles.

#include "zan/Angle.h"
#include "zan/AttachmentPair.h"
#include "zan/ref_ptr.h"

namespace zan {

class ConstraintAngleBasedData {
public:
    ConstraintAngleBasedData(AttachmentPair* pair, Angle* angle) : pair_(pair), angle_(angle) {}

    AttachmentPair* getAttachmentPair() const { return pair_.get(); }
    Angle* getAngle() const { return angle_.get(); }

private:
    AttachmentPairRef pair_;
    AngleRef angle_;
};

} // namespace zan
