#pragma once
// A rigid gear between one input unit (side 0) and one output unit
// (side 1): the input turns `ratio` times as fast as the output, so the
// output gets `ratio` times the input's torque. Its current force is the
// torque it gives the output.

#include "zanPowerLine/Connector.h"

namespace zanDriveTrain {

class Gear : public zanPowerLine::Connector {
public:
    explicit Gear(zan::Real ratio = 1.0);

    // A ratio that is not finite is refused and logged.
    bool setGearRatio(zan::Real ratio);
    zan::Real getGearRatio() const { return ratio_; }

    std::size_t getCapacity(zanPowerLine::Side side) const override;

protected:
    ~Gear() override;

    std::size_t addCouplingRows(zan::Internal::PowerLineRows& rows, zan::Real h) override;
    zan::Real reportedForce(zan::Real rowForce) const override { return -ratio_ * rowForce; }
    // The gear's row: input rate - ratio * output rate = target - compliance
    // * force.
    virtual void rowTargetAndCompliance(zan::Real h, zan::Real& target, zan::Real& compliance) const;

private:
    zan::Real ratio_;
};

using GearRef = zan::ref_ptr<Gear>;

} // namespace zanDriveTrain
