/*
 * Stores the direction in the frame's axes and converts it at each call, so the world direction
 * follows the frame as it turns.
 */
#include "zan/OrientedFriction.h"

namespace zan {

OrientedFriction::OrientedFriction(const Frame* referenceFrame, const Vec3& primaryDirection)
    : referenceFrame_(referenceFrame), primaryDirection_(primaryDirection) {}

OrientedFriction::~OrientedFriction() = default;

Vec3 OrientedFriction::getWorldPrimaryDirection() const {
    if (!referenceFrame_) return primaryDirection_;
    return referenceFrame_->transformVectorToWorld(primaryDirection_);
}

} // namespace zan
