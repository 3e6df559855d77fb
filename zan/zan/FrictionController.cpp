/*
 * Makes a force-bounded motor drive from the joint force in the context, computed anew at each
 * call.
 */
#include "zan/FrictionController.h"

#include "internal/DofContext.h"
#include "internal/Drive.h"

#include <cmath>

namespace zan {

FrictionController::FrictionController(const ConstraintAngleBasedData& data, Real coefficient,
                                       const RangeReal& minimumStaticFrictionRange)
    : BasicControllerConstraint(data, Name()), coefficient_(coefficient), minimumRange_(minimumStaticFrictionRange) {}

FrictionController::~FrictionController() = default;

Internal::Drive FrictionController::computeDrive(const Internal::DofContext& context) {
    Real normal = std::abs(coefficient_ * context.jointForce);
    // The absolute value lets the load only widen the range: coefficient 0.5, joint force -10 and
    // range (-2, 2) give (-7, 7).
    RangeReal bound(minimumRange_.lower() - normal, minimumRange_.upper() + normal);
    return Internal::Drive::motor(0, bound, getCompliance(0));
}

} // namespace zan
