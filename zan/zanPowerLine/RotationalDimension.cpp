/*
 * Forwards torque loads to a unit it observes without holding; once the unit is gone, loads are
 * dropped and read as 0.
 */
#include "zanPowerLine/RotationalDimension.h"

#include "zanPowerLine/RotationalUnit.h"

namespace zanPowerLine {

RotationalDimension::RotationalDimension(RotationalUnit* unit) : unit_(unit) {}

RotationalDimension::~RotationalDimension() = default;

void RotationalDimension::addLoad(zan::Real torque) {
    if (unit_) unit_->addLoad(torque);
}

zan::Real RotationalDimension::getLoad() const {
    return unit_ ? unit_->getLoad() : 0;
}

} // namespace zanPowerLine
