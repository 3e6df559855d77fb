#include "zanDriveTrain/CombustionEngine.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

namespace zanDriveTrain {
namespace {

constexpr zan::Real RPM_PER_RADIAN_PER_SECOND = 60.0 / (2.0 * 3.14159265358979323846);

} // namespace

CombustionEngine::CombustionEngine(const CombustionEngineParameters& parameters) : parameters_(parameters) {
    if (parameters.crankShaftInertia > 0 && zan::isFinite(parameters.crankShaftInertia))
        setInertia(parameters.crankShaftInertia);
}

CombustionEngine::~CombustionEngine() = default;

bool CombustionEngine::setThrottle(zan::Real throttle) {
    if (!(throttle >= 0 && throttle <= 1)) {
        SPDLOG_ERROR("Throttle {} of combustion engine {} is not between 0 and 1 and is refused", throttle,
                     getName().str());
        return false;
    }
    throttle_ = throttle;
    return true;
}

zan::Real CombustionEngine::getFullLoadTorque(zan::Real angularVelocity) const {
    const CombustionEngineParameters& p = parameters_;
    zan::Real rpm = std::max<zan::Real>(angularVelocity * RPM_PER_RADIAN_PER_SECOND, 0);
    zan::Real powerSpeed = p.maxPowerRPM / RPM_PER_RADIAN_PER_SECOND;
    zan::Real powerTorque = powerSpeed > 0 ? p.maxPower / powerSpeed : p.maxTorque;
    zan::Real span = p.maxPowerRPM - p.maxTorqueRPM;
    // Flat when the two points do not make a parabola that opens downwards.
    zan::Real k = span != 0 && powerTorque < p.maxTorque ? (p.maxTorque - powerTorque) / (span * span) : 0;
    zan::Real torque = p.maxTorque - k * (rpm - p.maxTorqueRPM) * (rpm - p.maxTorqueRPM);
    return zan::isFinite(torque) ? std::max<zan::Real>(torque, 0) : 0;
}

zan::Real CombustionEngine::computeOwnForce(zan::Real) {
    if (!enabled_) return 0;
    zan::Real throttle = throttle_;
    zan::Real rpm = getAngularVelocity() * RPM_PER_RADIAN_PER_SECOND;
    zan::Real idle = parameters_.idleRPM;
    if (idle > 0 && rpm < idle) throttle = std::max(throttle, std::min<zan::Real>((idle - rpm) / idle, 1));
    return throttle * getFullLoadTorque(getAngularVelocity());
}

} // namespace zanDriveTrain
