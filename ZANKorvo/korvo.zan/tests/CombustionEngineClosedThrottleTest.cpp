// The combustion engine with its throttle closed, as a model declares it:
// held at a speed it drags its shaft by the friction of its displacement,
// and left free on a shaft its idle governor holds it just below its idle
// speed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "korvo.zan/tests/MapperFixture.h"
#include "zanDriveTrain/CombustionEngine.h"
#include "zanPowerLine/PowerLine.h"

// Named, not anonymous: the tests compile in batches that share a unit.
namespace CombustionEngineClosedThrottle {

using KorvoZanTest::LoadedModel;
constexpr double RAD_PER_RPM = 2 * M_PI / 60;

zanDriveTrain::CombustionEngine& engineOf(LoadedModel& model) {
    auto* unit = dynamic_cast<zanDriveTrain::CombustionEngine*>(
        model.mapper().getPowerLine()->getUnit(zan::Name("T.engine")));
    if (!unit) throw std::runtime_error("no engine");
    return *unit;
}

// The friction mean effective pressure (Pa) at a speed in rpm, acting on
// the displacement over the 4 pi radians of a four-stroke cycle.
double frictionTorque(double displacement, double rpm) {
    const double k = rpm / 1000;
    return (0.97 + 0.15 * k + 0.05 * k * k) * 1e5 * displacement / (4 * M_PI);
}

// A model T of an engine with the given idle speed (rpm, 0 for no governor)
// and displacement (m^3) driving a shaft's input, its throttle closed.
std::string engineOnShaft(double idleRPM, double displacement) {
    return "T is Physics3D.System:\n"
           "    shaft is DriveTrain.Shaft\n"
           "    engine is DriveTrain.CombustionEngine:\n"
           "        charges: [shaft.input]\n"
           "        idle_RPM: " + std::to_string(idleRPM) + "\n"
           "        displacement_volume: " + std::to_string(displacement) + "\n";
}

struct DragCase {
    const char* name;
    double displacement;  // m^3
    double rpm;
};

class ClosedThrottleDrag : public testing::TestWithParam<DragCase> {};

// With the governor off (idle speed 0) and the throttle closed, a velocity
// motor holds the engine at a speed: the engine's torque is the friction of
// its displacement, against the turning.
TEST_P(ClosedThrottleDrag, DragsInProportionToItsDisplacement) {
    const DragCase& c = GetParam();
    LoadedModel model(engineOnShaft(0, c.displacement) +
                      "    hold is Physics1D.Interactions.RotationalVelocityMotor:\n"
                      "        charges: [shaft.output]\n"
                      "        desired_speed: " + std::to_string(c.rpm * RAD_PER_RPM) + "\n"
                      "        min_effort: -1e6\n"
                      "        max_effort: 1e6\n");
    model.step(60);
    zanDriveTrain::CombustionEngine& engine = engineOf(model);
    ASSERT_NEAR(engine.getAngularVelocity() / RAD_PER_RPM, c.rpm, 1e-2);
    const double drag = frictionTorque(c.displacement, c.rpm);
    EXPECT_NEAR(engine.getOutputTorque(), -drag, 1e-6 * std::max(drag, 1.0));
}

INSTANTIATE_TEST_SUITE_P(PhysicsConformance, ClosedThrottleDrag,
                         testing::Values(DragCase{"SixLitresAt2000", 0.006, 2000},
                                         DragCase{"ThreeLitresAt2000", 0.003, 2000},
                                         DragCase{"TwelveLitresAt3000", 0.012, 3000},
                                         DragCase{"NoDisplacementAt3000", 0.0, 3000}),
                         [](const auto& info) { return std::string(info.param.name); });

// The default engine's full-load torque below its speed of maximum torque:
// a parabola that tops at 1,000 N m at 1,500 rpm and falls to the torque of
// maximum power, 250 kW over 2,500 rpm, there.
double defaultFullLoadTorque(double rpm) {
    const double powerTorque = 250000 / (2500 * RAD_PER_RPM);
    const double k = (1000 - powerTorque) / (1000.0 * 1000.0);
    return 1000 - k * (rpm - 1500) * (rpm - 1500);
}

// Where the governor, opening the throttle by ten times the fraction the
// engine runs below idle, balances full-load torque against friction:
// g T = (1 - g) F.
double idleBalance(double idleRPM, double displacement) {
    double rpm = idleRPM;
    for (int i = 0; i < 100; ++i) {
        const double friction = frictionTorque(displacement, rpm);
        const double throttle = friction / (defaultFullLoadTorque(rpm) + friction);
        rpm = idleRPM * (1 - throttle / 10);
    }
    return rpm;
}

struct IdleCase {
    const char* name;
    double idleRPM;
    double displacement;
};

class ClosedThrottleIdle : public testing::TestWithParam<IdleCase> {};

// An engine with its throttle closed on a free shaft, started from rest:
// it settles where its governor balances its friction, a little below its
// idle speed.
TEST_P(ClosedThrottleIdle, SettlesJustBelowItsIdleSpeed) {
    const IdleCase& c = GetParam();
    LoadedModel model(engineOnShaft(c.idleRPM, c.displacement));
    model.step(600);
    const double rpm = engineOf(model).getAngularVelocity() / RAD_PER_RPM;
    EXPECT_LT(rpm, c.idleRPM);
    EXPECT_GT(rpm, 0.98 * c.idleRPM);
    EXPECT_NEAR(rpm / idleBalance(c.idleRPM, c.displacement), 1, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(PhysicsConformance, ClosedThrottleIdle,
                         testing::Values(IdleCase{"At800", 800, 0.006}, IdleCase{"At1200", 1200, 0.006},
                                         IdleCase{"At800WithTwelveLitres", 800, 0.012}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace CombustionEngineClosedThrottle
