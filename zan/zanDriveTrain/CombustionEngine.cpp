#include "zanDriveTrain/CombustionEngine.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

namespace zanDriveTrain {
namespace {

constexpr zan::Real PI = 3.14159265358979323846;
constexpr zan::Real RPM_PER_RADIAN_PER_SECOND = 60.0 / (2.0 * PI);
// How hard the idle governor opens the throttle: fully at a tenth below
// idle speed, so that the engine idles about half a percent below it.
constexpr zan::Real IDLE_GAIN = 10;
// Below this speed (rad/s) friction fades out, so that it stops a turning
// engine without pushing it back and forth about rest.
constexpr zan::Real FRICTION_FADE_SPEED = 1;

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
    const zan::Real rpm = std::max<zan::Real>(angularVelocity * RPM_PER_RADIAN_PER_SECOND, 0);
    const zan::Real torqueSpeed = p.maxTorqueRPM / RPM_PER_RADIAN_PER_SECOND;
    const zan::Real powerSpeed = p.maxPowerRPM / RPM_PER_RADIAN_PER_SECOND;
    const zan::Real powerTorque = powerSpeed > 0 ? p.maxPower / powerSpeed : p.maxTorque;
    const zan::Real torquePower = p.maxTorque * torqueSpeed;
    const zan::Real span = p.maxPowerRPM - p.maxTorqueRPM;
    const zan::Real drop = p.maxTorque - powerTorque;
    // A parabola with its top at the maximum torque, as far below it at the
    // speed of maximum power as the torque of maximum power is; flat where
    // the two points make no parabola that opens downwards.
    const zan::Real k = span != 0 && drop > 0 ? drop / (span * span) : 0;
    const zan::Real parabola = p.maxTorque - k * (rpm - p.maxTorqueRPM) * (rpm - p.maxTorqueRPM);
    // The tangent of the power hyperbola P / w at the speed of maximum
    // power: along it the power w (2 - w / w_p) P / w_p peaks there, at P.
    const zan::Real tangent = powerSpeed > 0 ? powerTorque * (2 - rpm / p.maxPowerRPM) : zan::Infinity;
    zan::Real torque;
    if (drop > 0 && span > 0 && torquePower > 0 && torquePower < p.maxPower) {
        // Up to the maximum torque the parabola; then the power rises to
        // its maximum, and falls beyond along the tangent.
        if (rpm <= p.maxTorqueRPM)
            torque = parabola;
        else if (rpm < p.maxPowerRPM)
            torque = risingPower(angularVelocity, torqueSpeed, powerSpeed) / angularVelocity;
        else
            torque = tangent;
    } else {
        // Points that admit no such power: the parabola, never above the
        // tangent, so that the power still stays below its maximum.
        torque = std::min(parabola, tangent);
    }
    return zan::isFinite(torque) ? std::max<zan::Real>(torque, 0) : 0;
}

zan::Real CombustionEngine::risingPower(zan::Real speed, zan::Real torqueSpeed, zan::Real powerSpeed) const {
    // A quadratic Bezier curve in (speed, power) from the maximum torque's
    // point, along its torque, to the maximum power, level there: its
    // control point is where the two tangents meet. The curve is concave,
    // so the power never passes its maximum and the torque never its.
    const CombustionEngineParameters& p = parameters_;
    const zan::Real startPower = p.maxTorque * torqueSpeed;
    const zan::Real corner = torqueSpeed + (p.maxPower - startPower) / p.maxTorque;
    // The curve's parameter u at the speed: x(u) = x0 + b u + a u^2.
    const zan::Real a = torqueSpeed - 2 * corner + powerSpeed;
    const zan::Real b = 2 * (corner - torqueSpeed);
    const zan::Real c = torqueSpeed - speed;
    const zan::Real u = std::min<zan::Real>(-2 * c / (b + std::sqrt(std::max<zan::Real>(b * b - 4 * a * c, 0))), 1);
    return p.maxPower - (1 - u) * (1 - u) * (p.maxPower - startPower);
}

zan::Real CombustionEngine::getFrictionTorque(zan::Real angularVelocity) const {
    // The friction mean effective pressure of a spark-ignition engine
    // (Heywood), in bar at a speed in thousands of rpm, acts on the
    // displacement over the 4 pi radians of a four-stroke cycle.
    zan::Real speed = std::abs(angularVelocity);
    zan::Real k = speed * RPM_PER_RADIAN_PER_SECOND / 1000;
    zan::Real pressure = (0.97 + 0.15 * k + 0.05 * k * k) * 1e5;
    zan::Real torque = pressure * std::max<zan::Real>(parameters_.displacementVolume, 0) / (4 * PI);
    torque *= std::min<zan::Real>(speed / FRICTION_FADE_SPEED, 1);
    return zan::isFinite(torque) ? torque : 0;
}

zan::Real CombustionEngine::computeOwnForce(zan::Real) {
    if (!enabled_) return 0;
    zan::Real throttle = throttle_;
    zan::Real speed = getAngularVelocity();
    zan::Real rpm = speed * RPM_PER_RADIAN_PER_SECOND;
    zan::Real idle = parameters_.idleRPM;
    if (idle > 0 && rpm < idle) throttle = std::max(throttle, std::min<zan::Real>(IDLE_GAIN * (idle - rpm) / idle, 1));
    // Between the engine dragged round by its friction (closed throttle)
    // and its full-load torque (open throttle).
    zan::Real friction = speed < 0 ? -getFrictionTorque(speed) : getFrictionTorque(speed);
    return throttle * getFullLoadTorque(speed) - (1 - throttle) * friction;
}

} // namespace zanDriveTrain
