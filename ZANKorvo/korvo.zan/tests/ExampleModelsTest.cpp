// The pendulum and the driveline of examples/models, loaded as a user loads
// them and stepped: each does what its name says, against the closed form.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "korvo.bundle/tests/TempTree.h"
#include "korvo.zan/KorvoZanApi.h"
#include "korvo.zan/mapping/KorvoToZanMapper.h"
#include "korvo.zan/tests/StandardBundles.h"
#include "zan/Constraint1DOF.h"
#include "zanPowerLine/PowerLine.h"
#include "zanPowerLine/RotationalUnit.h"
#include "zanSDK/Simulation.h"

// Named, not anonymous: the tests compile in batches that share a unit.
namespace ExampleModels {

constexpr double kGravity = 9.80665;
constexpr double kStep = 1.0 / 60;

struct Example {
    explicit Example(const std::string& name)
        : result(KorvoZan::load_korvo_file(simulation.get(),
                                           std::string(KORVO_SOURCE_DIR) + "/examples/models/" + name + ".korvo",
                                           KorvoTest::bundles)) {
        EXPECT_TRUE(result.errors().empty());
        simulation->add(result.assembly());
    }
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    KorvoTest::LogCapture log;
    KorvoZan::Result result;
};

TEST(ExamplePendulum, StartsAtItsInitialAngleAndSwingsWithThePeriodOfItsLength) {
    Example pendulum("pendulum");
    auto* hinge = dynamic_cast<zan::Constraint1DOF*>(pendulum.result.assembly()->getConstraint("Pendulum.hinge"));
    ASSERT_NE(hinge, nullptr);
    EXPECT_NEAR(hinge->getAngle(), 0.5, 1e-9);
    EXPECT_FALSE(pendulum.log.contains("does not use")) << pendulum.log.text();

    // A ball of radius r, 1 m below the pivot: a reduced length of 1 + 0.4 r².
    const double length = 1 + 0.4 * 0.05 * 0.05;
    const double amplitude = 0.5;
    const double period = 4 * std::sqrt(length / kGravity) * std::comp_ellint_1(std::sin(amplitude / 2));
    std::vector<double> downward;  // the times the angle passes 0 on its way down
    double least = 0;
    double last = hinge->getAngle();
    for (int step = 1; step <= 400; ++step) {
        pendulum.simulation->stepForward();
        const double now = hinge->getAngle();
        least = std::min(least, now);
        if (last > 0 && now <= 0) downward.push_back(kStep * (step - now / (now - last)));
        last = now;
    }
    ASSERT_GE(downward.size(), 3u);
    EXPECT_NEAR((downward.back() - downward.front()) / (downward.size() - 1) / period, 1, 5e-3);
    EXPECT_NEAR(least, -amplitude, 0.01) << "it swings as far to the other side";
}

TEST(ExampleDriveline, TheMotorBringsItsShaftUpToSpeedAndTheGearTurnsTheWheelThreeTimesSlower) {
    Example driveline("driveline");
    auto powerLine = driveline.result.korvo_to_zan_mapper()->getPowerLine();
    auto* motorShaft = dynamic_cast<zanPowerLine::RotationalUnit*>(powerLine->getUnit("Driveline.motor_shaft"));
    auto* wheelShaft = dynamic_cast<zanPowerLine::RotationalUnit*>(powerLine->getUnit("Driveline.wheel_shaft"));
    ASSERT_TRUE(motorShaft && wheelShaft);
    // The motor's 50 N m turn the motor shaft and, through the gear, the
    // wheel's inertia divided by the ratio squared.
    const double acceleration = 50 / (0.1 + 2.0 / 9);
    for (int step = 1; step <= 60; ++step) {
        driveline.simulation->stepForward();
        const double expected = std::min(30.0, acceleration * kStep * step);
        ASSERT_NEAR(motorShaft->getAngularVelocity(), expected, 0.02 * 30) << "step " << step;
        ASSERT_NEAR(wheelShaft->getAngularVelocity(), motorShaft->getAngularVelocity() / 3, 1e-3) << "step " << step;
    }
    EXPECT_NEAR(motorShaft->getAngularVelocity(), 30, 1e-6);
}

}  // namespace ExampleModels
