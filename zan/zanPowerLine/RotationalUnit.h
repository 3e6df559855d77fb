#pragma once
// A power-line unit that turns: its angle, angular velocity and moment of
// inertia, and torque loads through its rotational dimension.

#include "zan/ref_ptr.h"
#include "zanPowerLine/RotationalDimension.h"
#include "zanPowerLine/Unit.h"

namespace zanPowerLine {

class RotationalUnit : public Unit {
public:
    RotationalUnit();

    void setAngle(zan::Real angle) { coordinate_ = angle; }
    zan::Real getAngle() const { return coordinate_; }
    void setAngularVelocity(zan::Real velocity) { rate_ = velocity; }
    zan::Real getAngularVelocity() const { return rate_; }

    RotationalDimension* getRotationalDimension() const { return dimension_.get(); }
    // A torque for the coming step only; loads added in one step add up.
    void addLoad(zan::Real torque) { load_ += torque; }
    zan::Real getLoad() const { return load_; }

protected:
    ~RotationalUnit() override;

private:
    zan::ref_ptr<RotationalDimension> dimension_;
};

using RotationalUnitRef = zan::ref_ptr<RotationalUnit>;

} // namespace zanPowerLine
