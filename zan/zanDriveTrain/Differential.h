#pragma once
// Splits one input unit (side 0) between two output units (side 1): the
// input turns `ratio` times as fast as the mean of the outputs, and the
// outputs get equal torques. Locked, the outputs also turn together, as far
// as the limited-slip torque between them allows. Its current force is the
// torque it gives both outputs together.

#include "zanPowerLine/Connector.h"

namespace zanDriveTrain {

class Differential : public zanPowerLine::Connector {
public:
    explicit Differential(zan::Real ratio = 1.0, bool lock = false, zan::Real limitedSlipTorque = zan::Infinity);

    // A ratio that is not finite is refused and logged.
    bool setGearRatio(zan::Real ratio);
    zan::Real getGearRatio() const { return ratio_; }
    void setLock(bool lock) { lock_ = lock; }
    bool getLock() const { return lock_; }
    // The largest torque the lock holds between the outputs; a value that is
    // not a positive number (or infinity) is refused and logged.
    bool setLimitedSlipTorque(zan::Real torque);
    zan::Real getLimitedSlipTorque() const { return limitedSlipTorque_; }

    std::size_t getCapacity(zanPowerLine::Side side) const override;

protected:
    ~Differential() override;

    std::size_t addCouplingRows(zan::Internal::PowerLineRows& rows, zan::Real h) override;
    zan::Real reportedForce(zan::Real rowForce) const override { return -ratio_ * rowForce; }

private:
    zan::Real ratio_ = 1.0;
    bool lock_;
    zan::Real limitedSlipTorque_ = zan::Infinity;
};

using DifferentialRef = zan::ref_ptr<Differential>;

} // namespace zanDriveTrain
