#pragma once
// Keeps its degree of freedom inside a range with ODE's joint stops, soft by
// the row's compliance and relaxation time. A translational range acts as
// the constraint's own range only; as an added controller it is stored.

#include "zan/BasicControllerConstraint.h"

namespace zan {

class RangeController : public BasicControllerConstraint {
public:
    explicit RangeController(const ConstraintAngleBasedData& data, const RangeReal& range = RangeReal());

    void setRange(const RangeReal& range) { range_ = range; }
    void setRange(Real lower, Real upper) { range_ = RangeReal(lower, upper); }
    const RangeReal& getRange() const { return range_; }

protected:
    ~RangeController() override;
    Internal::Drive computeDrive(const Internal::DofContext& context) override;

private:
    RangeReal range_;
};

} // namespace zan
