#pragma once
// Drives its degree of freedom at a target speed within the row's force
// range; the row's compliance makes it a damper of that softness. Locked at
// zero speed, a zero target holds the position where the speed became zero.

#include "zan/BasicControllerConstraint.h"

namespace zan {

class TargetSpeedController : public BasicControllerConstraint {
public:
    explicit TargetSpeedController(const ConstraintAngleBasedData& data, Real speed = 0,
                                   bool lockedAtZeroSpeed = false);

    // A speed that is not finite, or above MaxSpeed, is logged and refused
    // (false); the previous one stays.
    bool setSpeed(Real speed);
    Real getSpeed() const { return speed_; }
    void setLockedAtZeroSpeed(bool locked) { lockedAtZeroSpeed_ = locked; }
    bool getLockedAtZeroSpeed() const { return lockedAtZeroSpeed_; }

protected:
    ~TargetSpeedController() override;
    Internal::Drive computeDrive(const Internal::DofContext& context) override;

private:
    Real speed_;
    bool lockedAtZeroSpeed_;
    bool holding_ = false;
    Real heldPosition_ = 0;
};

} // namespace zan
