/*
 * Hands out the stored rate and compliance as a motor drive; both are zero until set is called.
 */
#include "internal/ActuatorDrive.h"

#include "internal/DofContext.h"
#include "internal/Drive.h"

namespace zan::Internal {

ActuatorDrive::ActuatorDrive(const ConstraintAngleBasedData& data) : BasicControllerConstraint(data, Name()) {
    setEnable(true);
}

ActuatorDrive::~ActuatorDrive() = default;

Drive ActuatorDrive::computeDrive(const DofContext&) {
    return Drive::motor(speed_, RangeReal(), compliance_);
}

} // namespace zan::Internal
