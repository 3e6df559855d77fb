#pragma once
// What describes a combustion engine, in this order: displacement volume,
// maximum torque and the speed where it is reached (revolutions per
// minute), maximum power and its speed, idle speed, and the crank shaft's
// moment of inertia.

#include "zan/Math.h"

namespace zanDriveTrain {

struct CombustionEngineParameters {
    zan::Real displacementVolume = 0;
    zan::Real maxTorque = 0;
    zan::Real maxTorqueRPM = 0;
    zan::Real maxPower = 0;
    zan::Real maxPowerRPM = 0;
    zan::Real idleRPM = 0;
    zan::Real crankShaftInertia = 0;

    bool operator==(const CombustionEngineParameters& o) const {
        return displacementVolume == o.displacementVolume && maxTorque == o.maxTorque &&
               maxTorqueRPM == o.maxTorqueRPM && maxPower == o.maxPower && maxPowerRPM == o.maxPowerRPM &&
               idleRPM == o.idleRPM && crankShaftInertia == o.crankShaftInertia;
    }
};

} // namespace zanDriveTrain
