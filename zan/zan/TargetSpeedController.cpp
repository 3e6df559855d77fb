/*
 * Turns a target speed into a drive for one degree of freedom: a motor normally, or a position
 * hold when locked at zero speed.
 */
#include "zan/TargetSpeedController.h"

#include "internal/DofContext.h"
#include "internal/Drive.h"

#include <spdlog/spdlog.h>

namespace zan {

TargetSpeedController::TargetSpeedController(const ConstraintAngleBasedData& data, Real speed, bool lockedAtZeroSpeed)
    : BasicControllerConstraint(data, Name()), speed_(speed), lockedAtZeroSpeed_(lockedAtZeroSpeed) {}

TargetSpeedController::~TargetSpeedController() = default;

bool TargetSpeedController::setSpeed(Real speed) {
    if (!isSpeed(speed)) {
        SPDLOG_ERROR("Target speed {} of controller {} is not a finite speed of at most {} and is refused", speed,
                     getName().str(), MaxSpeed);
        return false;
    }
    speed_ = speed;
    return true;
}

Internal::Drive TargetSpeedController::computeDrive(const Internal::DofContext& context) {
    if (lockedAtZeroSpeed_ && speed_ == 0) {
        // The position is taken once, at the first drive computed after the stop; taking it on
        // each call would let the hold follow any drift.
        if (!holding_) heldPosition_ = context.value;
        holding_ = true;
        return holdAt(heldPosition_, context);
    }
    // Forgetting the hold makes the next stop capture a new position.
    holding_ = false;
    return Internal::Drive::motor(speed_, getForceRange(0), getCompliance(0));
}

} // namespace zan
