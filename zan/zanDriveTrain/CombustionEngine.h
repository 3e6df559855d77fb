#pragma once
// A combustion engine: a rotational unit (its crank shaft) that drives
// itself with throttle times its full-load torque at its current speed. The
// full-load torque follows a parabola through the maximum torque at its
// speed and the torque of maximum power at that speed, never below 0; below
// 0 rpm it is that at 0 rpm. Below idle speed an enabled engine opens the
// throttle by at least (idle - speed) / idle. A disabled engine gives no
// torque.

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

protected:
    ~CombustionEngine() override;
    zan::Real computeOwnForce(zan::Real h) override;
    void ownForceApplied(zan::Real force) override { outputTorque_ = force; }

private:
    CombustionEngineParameters parameters_;
    bool enabled_ = true;
    zan::Real throttle_ = 0;
    zan::Real outputTorque_ = 0;
};

using CombustionEngineRef = zan::ref_ptr<CombustionEngine>;

} // namespace zanDriveTrain
