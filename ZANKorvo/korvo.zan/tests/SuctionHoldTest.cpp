// What a vacuum gripper does with a crate, from model text: a cup that is on
// holds what lies at its lip from the first step at any step size, lets go
// in the step its pump goes off and picks up what it is switched on over;
// the vacuum holds up to its pressure difference times the lip's area, the
// sealed cups on one crate sharing the load.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "korvo.runtime/tests/LogCapture.h"
#include "korvo.zan/tests/SteppedModel.h"
#include "zanModel/SuctionGripper.h"

namespace SuctionHold {

using KorvoZanTest::G;
using KorvoZanTest::number;
using KorvoZanTest::SteppedModel;

constexpr double kAtmosphere = 101325;

// A kinematic arm at height 0.25 whose cup "pad" (lip radius `lip`) faces
// down with its lip at 0.2, over a crate of `mass` kg whose top is at the
// lip, hanging in the air or, `onFloor`, lying on a floor. The gripper's
// pump starts `on`; `lines` join the system, with the bodies of
// `alsoControlled` kinematic too; `inTool` puts the arm into a sub-system
// "tool" of its own; `padBody` and `cups` replace the pad's body and the
// gripper's cups.
struct CupOverCrate {
    double mass = 1.0;
    bool on = true;
    double lip = 0.02;
    bool onFloor = false;
    std::string lines;
    bool inTool = false;
    std::string alsoControlled;
    std::string padBody;
    std::string cups = "[pad]";

    std::string text() const {
        const std::string in = inTool ? "    " : "";
        const std::string arm = inTool ? "tool.arm" : "arm";
        return "T is Physics3D.System:\n" + (inTool ? "    tool is Physics3D.System:\n" : std::string()) + in +
               "    arm is Physics3D.Bodies.RigidBody:\n" + in +
               "        kinematics.local_transform.position: Math.Vec3.fromXYZ(0, 0, 0.25)\n" + in +
               "        box is Physics3D.Charges.Box:\n" + in +
               "            size: Math.Vec3.fromXYZ(0.05, 0.05, 0.05)\n" + in +
               "            enable_collisions: false\n"
               "    crate is Physics3D.Bodies.RigidBody:\n"
               "        kinematics.local_transform.position: Math.Vec3.fromXYZ(0, 0, 0.1)\n"
               "        inertia.mass: " +
               number(mass) +
               "\n"
               "        box is Physics3D.Charges.Box:\n"
               "            size: Math.Vec3.fromXYZ(0.2, 0.2, 0.2)\n" +
               (onFloor ? "    floor is Physics3D.Bodies.RigidBody:\n"
                          "        kinematics.local_transform.position: Math.Vec3.fromXYZ(0, 0, -0.5)\n"
                          "        box is Physics3D.Charges.Box:\n"
                          "            size: Math.Vec3.fromXYZ(2, 2, 1)\n"
                        : "") +
               "    pad is Robotics.EndEffectors.SuctionCup:\n"
               "        body: " +
               (padBody.empty() ? arm : padBody) + "\n        lip_radius: " + number(lip) +
               "\n"
               "        resting_height: 0.05\n"
               "        lip_normal: Math.Vec3.fromXYZ(0, 0, -1)\n"
               "        gripper_connector.redirected_parent: " +
               arm +
               "\n"
               "    pump is Robotics.EndEffectors.ConstantVacuumSystem:\n"
               "        vacuum_level: 0.5\n"
               "    gripper is Robotics.EndEffectors.VacuumGripper:\n"
               "        suction_cups: " +
               cups +
               "\n"
               "        vacuum_system: pump\n"
               "        activated: " +
               (on ? "true" : "false") + "\n" + lines + "    kinematically_controlled: [" + arm +
               (onFloor ? ", floor" : "") + alsoControlled + "]\n";
    }
};

// The most a cup of that lip holds at the vacuum level 0.5.
double holdingForce(double lip) {
    return 0.5 * kAtmosphere * M_PI * lip * lip;
}

zanModel::VacuumSystem& pump(const SteppedModel& model) {
    auto* gripper =
        dynamic_cast<zanModel::SuctionGripper*>(model.result->assembly()->getAssembly(zan::Name("T.gripper"), true));
    if (!gripper || !gripper->getVacuumSystem()) throw std::runtime_error("no engine gripper T.gripper");
    return *gripper->getVacuumSystem();
}

// How far a body falls from rest in `steps` steps of the engine's
// semi-implicit Euler integration: g h^2 n (n + 1) / 2.
double fallen(const SteppedModel& model, int steps) {
    return G * model.step() * model.step() * steps * (steps + 1) / 2;
}

double crateHeight(const SteppedModel& model) {
    return model.body("crate").getPosition().z();
}

// Lifts the arm at `speed`, reached over a quarter second as an arm
// accelerates, for `steps` steps; returns the height gained.
double lift(SteppedModel& model, double speed, int steps) {
    zan::RigidBody& arm = model.body("arm");
    const int ramp = model.stepsIn(0.25);
    double height = 0;
    for (int i = 1; i <= steps; ++i) {
        arm.setVelocity(zan::Vec3(0, 0, speed * std::min(1.0, double(i) / ramp)));
        height += arm.getVelocity().z() * model.step();
        model.steps(1);
    }
    arm.setVelocity(zan::Vec3());
    return height;
}

class SuctionCupAtStep : public testing::TestWithParam<double> {};

TEST_P(SuctionCupAtStep, ACupThatIsOnHoldsItsCrateFromTheFirstStepAndDropsItInTheStepItGoesOff) {
    SteppedModel model(CupOverCrate{}.text(), GetParam());
    model.run(1.0);
    EXPECT_NEAR(crateHeight(model), 0.1, 3e-3) << "held, not sagging";
    EXPECT_NEAR(model.body("crate").getVelocity().z(), 0, 1e-3);
    pump(model).setEnablePump(false);
    model.steps(1);
    EXPECT_NEAR(model.body("crate").getVelocity().z(), -G * model.step(), 1e-9) << "falling from that step on";
    model.run(0.2);
    EXPECT_NEAR(crateHeight(model), 0.1 - fallen(model, model.stepsIn(0.2) + 1), 1e-6);
}

TEST_P(SuctionCupAtStep, ACupSwitchedOnOverACrateOnTheFloorPicksItUpInThatStep) {
    CupOverCrate scene;
    scene.on = false;
    scene.onFloor = true;
    SteppedModel model(scene.text(), GetParam());
    model.run(0.5);
    EXPECT_NEAR(crateHeight(model), 0.1, 1e-3) << "lying on the floor";
    pump(model).setEnablePump(true);
    model.body("arm").setVelocity(zan::Vec3(0, 0, 0.02));
    model.steps(1);
    EXPECT_NEAR(model.body("crate").getVelocity().z(), 0.02, 1e-6) << "moving with the arm from that step on";
    const double height = 0.02 * model.step() + lift(model, 0.4, model.stepsIn(0.75));
    model.run(0.5);
    EXPECT_NEAR(crateHeight(model), 0.1 + height, 3e-3) << "lifted with the arm";
}

INSTANTIATE_TEST_SUITE_P(Steps, SuctionCupAtStep, testing::Values(1.0 / 60, 1e-3),
                         [](const auto& info) { return info.param > 0.01 ? "Default" : "OneMillisecond"; });

// The vacuum level 0.5 holds 0.5 x 101,325 Pa x pi (0.02 m)^2, 63.7 N, on a
// cup of lip radius 0.02: below that the crate hangs, above it the crate
// tears the cup off after the first step and falls.
struct LoadCase {
    const char* name;
    double mass;
    bool held;
};

class SuctionCupLoad : public testing::TestWithParam<LoadCase> {};

TEST_P(SuctionCupLoad, TheVacuumHoldsUpToItsPressureDifferenceTimesTheLipArea) {
    const LoadCase& c = GetParam();
    CupOverCrate scene;
    scene.mass = c.mass;
    SteppedModel model(scene.text());
    model.run(0.5);
    if (c.held) {
        EXPECT_NEAR(crateHeight(model), 0.1, 3e-3);
        return;
    }
    EXPECT_NEAR(crateHeight(model), 0.1 - fallen(model, model.stepsIn(0.5) - 1), 1e-6)
        << "held in the first step only";
}

INSTANTIATE_TEST_SUITE_P(Table, SuctionCupLoad,
                         testing::Values(LoadCase{"OneKilogram", 1.0, true},
                                         LoadCase{"JustBelowTheBound", 0.95 * holdingForce(0.02) / G, true},
                                         LoadCase{"JustAboveTheBound", 1.05 * holdingForce(0.02) / G, false},
                                         LoadCase{"AHundredKilograms", 100.0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two cups on bodies of their own at either side of the arm, each holding
// 63.7 N, under a crate of 10 kg (98 N): sealed on the crate together they
// hold it; with the second cup off the crate the first one alone cannot.
struct SharingCase {
    const char* name;
    double secondCupX;
    bool held;
};

class SuctionCupSharing : public testing::TestWithParam<SharingCase> {};

TEST_P(SuctionCupSharing, CupsSealedOnOneCrateShareItsLoad) {
    const SharingCase& c = GetParam();
    const std::string cupBody = "        box is Physics3D.Charges.Box:\n"
                                "            size: Math.Vec3.fromXYZ(0.03, 0.03, 0.03)\n"
                                "            enable_collisions: false\n";
    const std::string second =
        "    left is Physics3D.Bodies.RigidBody:\n"
        "        kinematics.local_transform.position: Math.Vec3.fromXYZ(-0.05, 0, 0.25)\n" +
        cupBody +
        "    right is Physics3D.Bodies.RigidBody:\n"
        "        kinematics.local_transform.position: Math.Vec3.fromXYZ(" +
        number(c.secondCupX) + ", 0, 0.25)\n" + cupBody +
        "    second_pad is Robotics.EndEffectors.SuctionCup:\n"
        "        body: right\n"
        "        lip_radius: 0.02\n"
        "        resting_height: 0.05\n"
        "        lip_normal: Math.Vec3.fromXYZ(0, 0, -1)\n"
        "        gripper_connector.redirected_parent: arm\n";
    SteppedModel model(CupOverCrate{10.0, true, 0.02, false, second, false, ", left, right", "left", "[pad, second_pad]"}.text());
    ASSERT_GT(10.0 * G, holdingForce(0.02));
    ASSERT_LT(10.0 * G, 2 * holdingForce(0.02));
    model.run(0.5);
    if (c.held) {
        EXPECT_NEAR(crateHeight(model), 0.1, 3e-3);
    } else {
        EXPECT_LT(crateHeight(model), 0.1 - 0.5);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SuctionCupSharing,
                         testing::Values(SharingCase{"BothCupsOnTheCrate", 0.05, true},
                                         SharingCase{"OneCupOffTheCrate", 1.0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A robot's tool flange in a sub-system of its own holds the cup: its
// gripper goes into the flange's assembly, holds and warns of nothing.
TEST(SuctionHold, AHolderInASubAssemblyHoldsWithoutAWarning) {
    Korvo::Testing::LogCapture log;
    CupOverCrate scene;
    scene.inTool = true;
    SteppedModel model(scene.text());
    model.run(1.0);
    EXPECT_NEAR(crateHeight(model), 0.1, 3e-3);
    zanSDK::Assembly* gripper = model.result->assembly()->getAssembly(zan::Name("T.gripper"), true);
    ASSERT_NE(gripper, nullptr);
    EXPECT_EQ(gripper->getParent(), model.result->assembly()->getAssembly(zan::Name("T.tool"), true));
    for (const std::string& line : log.lines()) {
        EXPECT_NE(line.rfind("warning|", 0), 0u) << line;
    }
}

}  // namespace SuctionHold
