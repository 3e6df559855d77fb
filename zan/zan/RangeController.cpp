#include "zan/RangeController.h"

#include "internal/DofContext.h"
#include "internal/Drive.h"
#include "internal/Regularization.h"

#include <algorithm>

namespace zan {

namespace {

// A force bound that binds: finite, and not the largest number, which stands
// for none.
bool binds(Real bound) {
    return isFinite(bound) && bound < RealMax && bound > -RealMax;
}

} // namespace

RangeController::RangeController(const ConstraintAngleBasedData& data, const RangeReal& range)
    : BasicControllerConstraint(data, Name()), range_(range) {}

RangeController::~RangeController() = default;

// Stops at the ends of the range, or, at an end whose holding force the row's
// force range bounds, a motor that drives back into the range with no more
// than that force and never pulls: past its bound the range gives way.
Internal::Drive RangeController::computeDrive(const Internal::DofContext& context) {
    Internal::Regularization r = Internal::Regularization::of(getCompliance(0), getDamping(0), context.h);
    const RangeReal force = getForceRange(0);
    const Real back = r.erp / context.h;
    if (context.value <= range_.lower() && binds(force.upper()))
        return Internal::Drive::motor(back * (range_.lower() - context.value),
                                      RangeReal(0, std::max(Real(0), force.upper())), r.cfm);
    if (context.value >= range_.upper() && binds(force.lower()))
        return Internal::Drive::motor(back * (range_.upper() - context.value),
                                      RangeReal(std::min(Real(0), force.lower()), 0), r.cfm);
    return Internal::Drive::stops(range_, r.erp, r.cfm);
}

} // namespace zan
