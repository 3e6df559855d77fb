#pragma once
// Keeps its degree of freedom inside a range with stops, soft by the row's
// compliance and relaxation time, whether it is the constraint's own range or
// one added as a secondary constraint. The row's force range bounds the
// force that holds the degree of freedom at an end: the upper bound at the
// lower end, the lower bound at the upper end; a larger load pushes it
// through.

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
