// The combustion engine at full throttle, as a model declares it, held at
// speeds from 500 to 7,000 rpm by velocity motors: the power it gives never
// exceeds its rated maximum and peaks at the speed of maximum power, and
// its torque passes through the maximum torque at that torque's speed.

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "korvo.zan/tests/MapperFixture.h"
#include "zanDriveTrain/CombustionEngine.h"
#include "zanPowerLine/PowerLine.h"

// Named, not anonymous: the tests compile in batches that share a unit.
namespace CombustionEnginePower {

using KorvoZanTest::LoadedModel;
constexpr double RAD_PER_RPM = 2 * M_PI / 60;

// One engine of the bundle's default parameters per speed, each on a shaft
// of its own that a velocity motor holds at the speed; the engines' lines
// beyond the defaults are `engine`.
std::string enginesHeldAt(const std::vector<int>& speeds, const std::string& engine = "") {
    std::string text = "T is Physics3D.System:\n";
    for (int rpm : speeds) {
        const std::string n = std::to_string(rpm);
        text += "    shaft_" + n + " is DriveTrain.Shaft\n" +
                "    engine_" + n + " is DriveTrain.CombustionEngine:\n" +
                "        charges: [shaft_" + n + ".input]\n" +
                "        initial_throttle: 1.0\n" + engine +
                "    hold_" + n + " is Physics1D.Interactions.RotationalVelocityMotor:\n" +
                "        charges: [shaft_" + n + ".output]\n" +
                "        desired_speed: " + std::to_string(rpm * RAD_PER_RPM) + "\n" +
                "        min_effort: -1e6\n" +
                "        max_effort: 1e6\n";
    }
    return text;
}

struct Measured {
    double rpm;
    double torque;
    double power;
};

// The speed each engine turns at and the torque and power it gave in the
// last of a second of steps.
std::vector<Measured> measure(const std::vector<int>& speeds, const std::string& engine = "") {
    LoadedModel model(enginesHeldAt(speeds, engine));
    model.step(60);
    std::vector<Measured> out;
    for (int rpm : speeds) {
        auto* unit = dynamic_cast<zanDriveTrain::CombustionEngine*>(
            model.mapper().getPowerLine()->getUnit(zan::Name("T.engine_" + std::to_string(rpm))));
        if (!unit) {
            ADD_FAILURE() << "no engine for " << rpm << " rpm";
            continue;
        }
        const double speed = unit->getAngularVelocity();
        out.push_back({speed / RAD_PER_RPM, unit->getOutputTorque(), unit->getOutputTorque() * speed});
    }
    return out;
}

std::vector<int> speedsFrom500To7000() {
    std::vector<int> speeds;
    for (int rpm = 500; rpm <= 7000; rpm += 250) speeds.push_back(rpm);
    return speeds;
}

struct RatingCase {
    const char* name;
    std::string engine;  // lines beyond the defaults
    double maxTorque, maxTorqueRPM, maxPower, maxPowerRPM;
};

class FullLoad : public testing::TestWithParam<RatingCase> {};

TEST_P(FullLoad, NeverGivesMoreThanItsRatedPowerAndPeaksAtItsSpeed) {
    const RatingCase& c = GetParam();
    const std::vector<int> speeds = speedsFrom500To7000();
    const std::vector<Measured> measured = measure(speeds, c.engine);
    ASSERT_EQ(measured.size(), speeds.size());
    const Measured* peak = &measured.front();
    for (const Measured& m : measured) {
        EXPECT_NEAR(m.rpm, std::round(m.rpm), 1e-3) << "not held at its speed";
        EXPECT_LE(m.power, c.maxPower * (1 + 1e-9)) << m.rpm << " rpm";
        EXPECT_LE(m.torque, c.maxTorque * (1 + 1e-9)) << m.rpm << " rpm";
        if (m.power > peak->power) peak = &m;
        if (std::abs(m.rpm - c.maxTorqueRPM) < 1) {
            EXPECT_NEAR(m.torque / c.maxTorque, 1, 1e-9);
        }
    }
    EXPECT_NEAR(peak->rpm, c.maxPowerRPM, 1);
    EXPECT_NEAR(peak->power / c.maxPower, 1, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    PhysicsConformance, FullLoad,
    testing::Values(RatingCase{"TheDefaultEngine", "", 1000, 1500, 250000, 2500},
                    RatingCase{"AHighRevvingEngine",
                               "        max_torque: 300\n"
                               "        max_torque_RPM: 4000\n"
                               "        max_power: 150000\n"
                               "        max_power_RPM: 6000\n",
                               300, 4000, 150000, 6000}),
    [](const auto& info) { return std::string(info.param.name); });

// Two engines at full throttle from rest, each on a free shaft of 1 kg m^2:
// the same torque spins each up at that torque over its crank shaft's
// inertia and the shaft's, so the speeds after a step stand in the inverse
// ratio of those inertias.
TEST(CombustionEngineInertia, TheCrankShaftsInertiaSlowsItsSpinUp) {
    std::string text = "T is Physics3D.System:\n";
    for (const char* crank : {"0.25", "3.0"}) {
        const std::string n = crank[0] == '0' ? "light" : "heavy";
        text += "    shaft_" + n + " is DriveTrain.Shaft\n" + "    engine_" + n +
                " is DriveTrain.CombustionEngine:\n" + "        charges: [shaft_" + n + ".input]\n" +
                "        initial_throttle: 1.0\n" + "        crank_shaft_inertia: " + crank + "\n";
    }
    LoadedModel model(text);
    model.step(1);
    const auto speed = [&](const std::string& n) {
        auto* unit = dynamic_cast<zanDriveTrain::CombustionEngine*>(
            model.mapper().getPowerLine()->getUnit(zan::Name("T.engine_" + n)));
        if (!unit) throw std::runtime_error("no engine " + n);
        return unit->getAngularVelocity();
    };
    ASSERT_GT(speed("light"), 0);
    EXPECT_NEAR(speed("light") / speed("heavy"), (3.0 + 1) / (0.25 + 1), 1e-3);
}

}  // namespace CombustionEnginePower
