#pragma once
// A combustion engine: a rotational unit (its crank shaft) that drives
// itself, at throttle t, with t times its full-load torque less 1 - t times
// its friction torque at its current speed: full load at an open throttle,
// dragged down by friction at a closed one, so that its speed settles where
// the two balance and grows with the throttle. The full-load torque passes
// through the maximum torque at its speed, the top of a parabola below it;
// from there the power rises, ever more slowly, to the maximum power at its
// speed, and beyond it falls again with the torque, to 0 at twice that
// speed: the power is at most the maximum power at every speed. Below 0
// rpm it is that at 0 rpm. The friction torque is that of a spark-ignition
// engine of the displacement (cubic metres) and acts against the turning.
// Below idle speed an enabled engine opens the throttle to at least
// 10 (idle - speed) / idle, so at a closed throttle it idles. A disabled
// engine gives no torque.

#include "zanDriveTrain/CombustionEngineParameters.h"
#include "zanPowerLine/RotationalUnit.h"

namespace zanDriveTrain {

class CombustionEngine : public zanPowerLine::RotationalUnit {
public:
    // The crank shaft's inertia is the unit's inertia when it is a positive
    // number; the default inertia stays otherwise.
    explicit CombustionEngine(const CombustionEngineParameters& parameters = CombustionEngineParameters());

    void setParameters(const CombustionEngineParameters& parameters) { parameters_ = parameters; }
    const CombustionEngineParameters& getParameters() const { return parameters_; }
    void setEnable(bool enable) { enabled_ = enable; }
    bool getEnable() const { return enabled_; }
    // A throttle outside 0 to 1 (or not a number) is refused and logged.
    bool setThrottle(zan::Real throttle);
    zan::Real getThrottle() const { return throttle_; }

    // The torque the engine gave in the last step.
    zan::Real getOutputTorque() const { return outputTorque_; }
    // The full-load torque at a speed in radians per second.
    zan::Real getFullLoadTorque(zan::Real angularVelocity) const;
    // The size of the friction torque at a speed in radians per second.
    zan::Real getFrictionTorque(zan::Real angularVelocity) const;

protected:
    ~CombustionEngine() override;
    zan::Real computeOwnForce(zan::Real h) override;
    // The full-load power between the speeds of maximum torque and power.
    zan::Real risingPower(zan::Real speed, zan::Real torqueSpeed, zan::Real powerSpeed) const;
    void ownForceApplied(zan::Real force) override { outputTorque_ = force; }

private:
    CombustionEngineParameters parameters_;
    bool enabled_ = true;
    zan::Real throttle_ = 0;
    zan::Real outputTorque_ = 0;
};

using CombustionEngineRef = zan::ref_ptr<CombustionEngine>;

} // namespace zanDriveTrain
