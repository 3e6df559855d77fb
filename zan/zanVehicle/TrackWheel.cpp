/*
 * Sets up a wheel that shares ownership of its body, and works out its world frame from the body's
 * pose at the time of the call.
 */
#include "zanVehicle/TrackWheel.h"

#include "zan/RigidBody.h"

#include <spdlog/spdlog.h>

namespace zanVehicle {

TrackWheel::TrackWheel(Model model, zan::Real radius, zan::RigidBody* body, const zan::AffineMatrix4x4& transform)
    : model_(model), radius_(radius), body_(body), transform_(transform) {
    // An unusable wheel is still constructed, so code that takes one has to ask isValid() itself.
    if (!isValid())
        SPDLOG_ERROR("A track wheel needs a rigid body and a positive radius, not {}; tracks run around nothing here",
                     radius);
}

TrackWheel::~TrackWheel() = default;

zan::RigidBody* TrackWheel::getRigidBody() const {
    return body_.get();
}

zan::AffineMatrix4x4 TrackWheel::getTransform() const {
    // The local frame stands on the left, so it is applied first and the body's pose after it.
    return body_ ? transform_ * body_->getTransform() : transform_;
}

bool TrackWheel::isValid() const {
    // A NaN radius already fails the comparison with 0; isFinite() also rules out infinity.
    return body_ && radius_ > 0 && zan::isFinite(radius_);
}

} // namespace zanVehicle
