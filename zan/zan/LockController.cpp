/*
 * Drives its degree of freedom through holdAt, reading the stored position at each call, so
 * setPosition takes effect at the next computeDrive.
 */
#include "zan/LockController.h"

#include "internal/DofContext.h"
#include "internal/Drive.h"

namespace zan {

LockController::LockController(const ConstraintAngleBasedData& data, Real position)
    : BasicControllerConstraint(data, Name()), position_(position) {}

LockController::~LockController() = default;

Internal::Drive LockController::computeDrive(const Internal::DofContext& context) {
    return holdAt(position_, context);
}

} // namespace zan
