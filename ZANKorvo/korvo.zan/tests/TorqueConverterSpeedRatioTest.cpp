// A torque converter's two tables as a model lists them, seen in how its
// shafts spin up. The pump absorbs f(v) w^2 and the turbine takes
// e(v) f(v) w^2, w the pump rate, f the geometry factor and e the torque
// multiplier at the speed ratio v = turbine / pump. With the pump held at
// its rate, the ratio changes as the turbine speeds up, so each table's
// shape over the ratio shows in the turbine's speed over time; with the
// turbine held still, a constant torque spins the pump up until the load of
// the geometry factor at stall balances it, whatever the multiplier. Both
// are compared with the solution of that law in closed form.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>

#include "korvo.zan/tests/SteppedModel.h"

// Named, not anonymous: the tests compile in batches that share a unit.
namespace TorqueConverterSpeedRatio {

using KorvoZanTest::number;
using Model = KorvoZanTest::SteppedModel;

constexpr double PUMP_RATE = 10.0;
constexpr double FACTOR = 0.0035;  // the geometry factor at stall of the pairs below
// A turbine of this inertia speeds up at stall, under a multiplier of 1, at
// K = FACTOR w^2 / inertia / w = 1 per second (in units of the pump rate).
constexpr double TURBINE_INERTIA = FACTOR * PUMP_RATE;
constexpr double K = 1.0;

// A model's pair of each list, declared in the system.
std::string factorPair(const char* name, double ratio, double factor) {
    return std::string("    ") + name + " is DriveTrain.VelocityRatioGeometryFactorPair:\n"
           "        velocity_ratio: " + number(ratio) + "\n"
           "        geometry_factor: " + number(factor) + "\n";
}

std::string multiplierPair(const char* name, double ratio, double multiplier) {
    return std::string("    ") + name + " is DriveTrain.VelocityRatioTorqueMultiplicationPair:\n"
           "        velocity_ratio: " + number(ratio) + "\n"
           "        multiplier: " + number(multiplier) + "\n";
}

// Pairs every case picks from.
const std::string kPairs = factorPair("stall", 0, FACTOR) + factorPair("halfway", 0.5, FACTOR) +
                           factorPair("coupled", 1, 0) + factorPair("weak_stall", 0, FACTOR / 4) + multiplierPair("unit", 0.5, 1) +
                           multiplierPair("double_at_stall", 0, 2) + multiplierPair("unit_at_one", 1, 1);

struct ConverterCase {
    const char* name;
    const char* factors;      // the geometry factor list
    const char* multipliers;  // the torque multiplier list
    // The speed ratio t seconds after the pump reached its rate.
    std::function<double(double t)> ratio;
};

void PrintTo(const ConverterCase& c, std::ostream* out) { *out << c.name; }

class TurbineSpinUp : public testing::TestWithParam<ConverterCase> {};

TEST_P(TurbineSpinUp, FollowsTheTablesOverTheSpeedRatio) {
    const ConverterCase& c = GetParam();
    Model model(std::string("T is Physics3D.System:\n") + kPairs +
                "    pump is DriveTrain.Shaft\n"
                "    turbine is DriveTrain.Shaft:\n"
                "        inertia.inertia: " + number(TURBINE_INERTIA) + "\n"
                "    converter is DriveTrain.EmpiricalTorqueConverter:\n"
                "        charges: [pump.output, turbine.input]\n"
                "        velocity_ratio_geometry_factor_list: " + c.factors + "\n"
                "        velocity_ratio_torque_multiplier_list: " + c.multipliers + "\n"
                "    motor is Physics1D.Interactions.RotationalVelocityMotor:\n"
                "        charges: [pump.input]\n"
                "        desired_speed: " + number(PUMP_RATE) + "\n"
                "        min_effort: -1e5\n"
                "        max_effort: 1e5\n",
                1.0 / 600);
    // The converter reads the rates at a step's start: the pump is at its
    // rate from the second step on.
    model.steps(1);
    ASSERT_NEAR(model.unit("pump").getAngularVelocity(), PUMP_RATE, 1e-6);
    double t = 0;
    for (double until : {0.25, 0.5, 1.0, 2.0}) {
        model.steps(model.stepsIn(until - t));
        t = until;
        EXPECT_NEAR(model.unit("pump").getAngularVelocity(), PUMP_RATE, 1e-6) << "at " << t << " s";
        EXPECT_NEAR(model.unit("turbine").getAngularVelocity() / PUMP_RATE, c.ratio(t), 2e-3) << "at " << t << " s";
    }
}

// f = FACTOR (1 - v), e = 1: dv/dt = K (1 - v).
double linearFall(double t) { return 1 - std::exp(-K * t); }

// f = FACTOR up to v = 1/2, then falling to 0 at v = 1; e = 1: a constant
// torque until the turbine reaches half the pump's rate, then
// dv/dt = 2 K (1 - v).
double flatToHalfway(double t) {
    const double reachesHalf = 0.5 / K;
    return t < reachesHalf ? K * t : 1 - 0.5 * std::exp(-2 * K * (t - reachesHalf));
}

// f = FACTOR (1 - v), e = 2 - v: dv/dt = K (2 - v) (1 - v), so that
// ln((2 - v) / (1 - v)) = ln 2 + K t.
double multipliedFall(double t) {
    const double q = 2 * std::exp(K * t);
    return (q - 2) / (q - 1);
}

INSTANTIATE_TEST_SUITE_P(
    PhysicsConformance, TurbineSpinUp,
    testing::Values(ConverterCase{"FactorFallingToCoupling", "[stall, coupled]", "[unit]", linearFall},
                    ConverterCase{"FactorListedOutOfOrder", "[coupled, stall]", "[unit]", linearFall},
                    ConverterCase{"FactorHeldToHalfway", "[halfway, coupled]", "[unit]", flatToHalfway},
                    ConverterCase{"MultiplierFallingWithTheFactor", "[stall, coupled]",
                                  "[double_at_stall, unit_at_one]", multipliedFall}),
    [](const auto& info) { return std::string(info.param.name); });

struct PumpCase {
    const char* name;
    const char* factors;
    const char* multipliers;
    double stallFactor;
};

void PrintTo(const PumpCase& c, std::ostream* out) { *out << c.name; }

class PumpSpinUp : public testing::TestWithParam<PumpCase> {};

// A torque T spins the pump up from rest while the turbine is held still:
// I dw/dt = T - f(0) w^2, so w = W tanh(T t / (I W)), W = sqrt(T / f(0)).
TEST_P(PumpSpinUp, SettlesWhereTheStallFactorsLoadBalancesTheTorque) {
    const PumpCase& c = GetParam();
    const double torque = 0.35;
    const double pumpInertia = 0.035;
    Model model(std::string("T is Physics3D.System:\n") + kPairs +
                "    pump is DriveTrain.Shaft:\n"
                "        inertia.inertia: " + number(pumpInertia) + "\n"
                "    turbine is DriveTrain.Shaft\n"
                "    converter is DriveTrain.EmpiricalTorqueConverter:\n"
                "        charges: [pump.output, turbine.input]\n"
                "        velocity_ratio_geometry_factor_list: " + c.factors + "\n"
                "        velocity_ratio_torque_multiplier_list: " + c.multipliers + "\n"
                // A motor that never reaches its speed gives its most.
                "    source is Physics1D.Interactions.RotationalVelocityMotor:\n"
                "        charges: [pump.input]\n"
                "        desired_speed: 1e6\n"
                "        min_effort: " + number(-torque) + "\n"
                "        max_effort: " + number(torque) + "\n"
                "    hold is Physics1D.Interactions.RotationalVelocityMotor:\n"
                "        charges: [turbine.output]\n"
                "        min_effort: -1e5\n"
                "        max_effort: 1e5\n",
                1.0 / 600);
    const double settled = std::sqrt(torque / c.stallFactor);
    double t = 0;
    for (double until : {0.5, 1.0, 2.0, 4.0}) {
        model.steps(model.stepsIn(until - t));
        t = until;
        EXPECT_NEAR(model.unit("turbine").getAngularVelocity(), 0, 1e-6) << "at " << t << " s";
        const double expected = settled * std::tanh(torque * t / (pumpInertia * settled));
        EXPECT_NEAR(model.unit("pump").getAngularVelocity() / expected - 1, 0, 2e-3) << "at " << t << " s";
    }
}

INSTANTIATE_TEST_SUITE_P(
    PhysicsConformance, PumpSpinUp,
    testing::Values(PumpCase{"FactorAtStall", "[stall, coupled]", "[double_at_stall, unit_at_one]", FACTOR},
                    PumpCase{"QuarterFactorAtStall", "[coupled, weak_stall]", "[unit]", FACTOR / 4}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace TorqueConverterSpeedRatio
