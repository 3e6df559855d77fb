#include "zan/RangeController.h"

#include "internal/Regularization.h"

namespace zan {

RangeController::RangeController(const ConstraintAngleBasedData& data, const RangeReal& range)
    : BasicControllerConstraint(data, Name()), range_(range) {}

RangeController::~RangeController() = default;

Internal::Drive RangeController::computeDrive(const Internal::DofContext& context) {
    Internal::Regularization r = Internal::Regularization::of(getCompliance(0), getDamping(0), context.h);
    return Internal::Drive::stops(range_, r.erp, r.cfm);
}

} // namespace zan
