#pragma once
// Dry friction in a degree of freedom: resists motion with a force up to the
// coefficient times the force the constraint's own rows carried in the last
// step, widened by the minimum static friction range.

#include "zan/BasicControllerConstraint.h"

namespace zan {

class FrictionController : public BasicControllerConstraint {
public:
    explicit FrictionController(const ConstraintAngleBasedData& data, Real coefficient = 0,
                                const RangeReal& minimumStaticFrictionRange = RangeReal(0, 0));

    void setFrictionCoefficient(Real coefficient) { coefficient_ = coefficient; }
    Real getFrictionCoefficient() const { return coefficient_; }
    void setMinimumStaticFrictionForceRange(const RangeReal& range) { minimumRange_ = range; }
    const RangeReal& getMinimumStaticFrictionForceRange() const { return minimumRange_; }

protected:
    ~FrictionController() override;
    Internal::Drive computeDrive(const Internal::DofContext& context) override;

private:
    Real coefficient_;
    RangeReal minimumRange_;
};

} // namespace zan
