// Physics conformance: models loaded from text as a user writes them,
// stepped, and their motion compared with the closed-form answer, or with
// the integrator's own discrete formula where that is exact.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "korvo.zan/tests/SignalFixture.h"
#include "korvo.zan/tests/SteppedModel.h"

namespace {

using KorvoZanTest::G;
using KorvoZanTest::number;
using Model = KorvoZanTest::SteppedModel;

// Swings: the times the angle passes zero downwards, each placed by linear
// interpolation; the largest angle reached.
struct Swing {
    double period = std::nan("");
    double amplitude = 0;
};

Swing measureSwing(Model& model, const std::function<double()>& angle, int periods, double maxSeconds) {
    std::vector<double> crossings;
    Swing swing;
    double time = 0;
    double last = angle();
    for (int i = 0, n = model.stepsIn(maxSeconds); i < n && int(crossings.size()) <= periods; ++i) {
        model.steps(1);
        time += model.step();
        const double now = angle();
        swing.amplitude = std::max(swing.amplitude, std::abs(now));
        if (last > 0 && now <= 0) crossings.push_back(time - model.step() * now / (now - last));
        last = now;
    }
    if (int(crossings.size()) > periods) swing.period = (crossings.back() - crossings.front()) / periods;
    return swing;
}

// The exact period of a pendulum whose reduced length (I / (m d)) is
// `length`, swinging `amplitude` radians either way.
double pendulumPeriod(double length, double amplitude) {
    return 4 * std::sqrt(length / G) * std::comp_ellint_1(std::sin(amplitude / 2));
}

// A 1 x 0.04 x 0.04 m bar hung at the middle of its top end from a
// connector of the system, or from a kinematic 0.1 m box that its end
// overlaps, turned by `amplitude` about the y axis.
std::string barPendulum(double amplitude, bool overlappingPivot, const std::string& barLines = "") {
    const std::string pivot = overlappingPivot ? "box.pivot" : "pivot";
    return std::string("T is Physics3D.System:\n") +
           (overlappingPivot ? "    box is Physics3D.Bodies.RigidBody:\n"
                               "        kinematics.local_transform.position: Math.Vec3.fromXYZ(0, 0, 2)\n"
                               "        shape is Physics3D.Charges.Box:\n"
                               "            size: Math.Vec3.fromXYZ(0.1, 0.1, 0.1)\n"
                               "        pivot is Physics3D.Charges.MateConnector:\n"
                               "            main_axis: Math.Vec3.Y_AXIS()\n"
                               "    kinematically_controlled: [box]\n"
                             : "    pivot is Physics3D.Charges.MateConnector:\n"
                               "        position: Math.Vec3.fromXYZ(0, 0, 2)\n"
                               "        main_axis: Math.Vec3.Y_AXIS()\n") +
           "    bar is Physics3D.Bodies.RigidBody:\n" + barLines +
           "        shape is Physics3D.Charges.Box:\n"
           "            size: Math.Vec3.fromXYZ(0.04, 0.04, 1.0)\n"
           "        top is Physics3D.Charges.MateConnector:\n"
           "            position: Math.Vec3.fromXYZ(0, 0, 0.5)\n"
           "            main_axis: Math.Vec3.Y_AXIS()\n"
           "    hinge is Physics3D.Interactions.Hinge:\n"
           "        charges: [" +
           pivot + ", bar.top]\n        initial_angle: " + number(amplitude) + "\n";
}

// Distance and speed after n steps of h from rest under the constant
// acceleration a, as semi-implicit Euler integrates them:
// v_n = a h n, x_n = a h^2 n (n + 1) / 2.
double eulerDistance(double a, double h, int n) { return a * h * h * n * (n + 1) / 2; }
double eulerSpeed(double a, double h, int n) { return a * h * n; }

// I / (m d) of the bar about its hinge.
const double BAR_REDUCED_LENGTH = (1.0 + 0.04 * 0.04) / 12 / 0.5 + 0.5;

TEST(PhysicsConformance, FreeFallFollowsTheIntegratorsDiscreteFormula) {
    Model model("T is Physics3D.System:\n"
                "    box is Physics3D.Bodies.RigidBody:\n"
                "        kinematics.local_transform.position: Math.Vec3.fromXYZ(0, 0, 10)\n"
                "        shape is Physics3D.Charges.Box\n");
    const int n = 120;
    model.steps(n);
    const double h = model.step();
    EXPECT_NEAR(model.body("box").getVelocity()[2], eulerSpeed(-G, h, n), 1e-12);
    EXPECT_NEAR(model.body("box").getPosition()[2], 10 - eulerDistance(G, h, n), 1e-12);
}

struct PendulumCase {
    const char* name;
    double amplitude;
    double step;  // 0 for the default step
    double tolerance;
    bool overlappingPivot;
};

class CompoundPendulum : public testing::TestWithParam<PendulumCase> {};

TEST_P(CompoundPendulum, SwingsWithTheExactPeriod) {
    const PendulumCase& c = GetParam();
    Model model(barPendulum(c.amplitude, c.overlappingPivot), c.step);
    zan::Constraint1DOF& hinge = model.joint("hinge");
    EXPECT_NEAR(hinge.getAngle(), c.amplitude, 1e-9);
    const double exact = pendulumPeriod(BAR_REDUCED_LENGTH, c.amplitude);
    Swing swing = measureSwing(model, [&] { return hinge.getAngle(); }, 2, 10);
    EXPECT_NEAR(swing.period / exact - 1, 0, c.tolerance);
    // What the integrator loses, never more.
    EXPECT_LE(swing.amplitude, c.amplitude * (1 + 1e-3));
}

INSTANTIATE_TEST_SUITE_P(
    PhysicsConformance, CompoundPendulum,
    testing::Values(PendulumCase{"SmallSwingAt1ms", 0.05, 1e-3, 1e-3, false},
                    PendulumCase{"OneRadianAt1ms", 1.0, 1e-3, 1e-3, false},
                    PendulumCase{"SmallSwingAtTheDefaultStep", 0.05, 0, 1e-2, false},
                    PendulumCase{"OneRadianAtTheDefaultStep", 1.0, 0, 1e-2, false},
                    PendulumCase{"OneRadianOverlappingItsPivotAt1ms", 1.0, 1e-3, 1e-3, true},
                    PendulumCase{"OneRadianOverlappingItsPivotAtTheDefaultStep", 1.0, 0, 1e-2, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Joined bodies never touch: the bar that overlaps its pivot box turns only
// about the hinge axis and gains no amplitude.
TEST(PhysicsConformance, ABarOverlappingItsPivotTurnsOnlyAboutTheHinge) {
    Model model(barPendulum(1.0, true));
    zan::Constraint1DOF& hinge = model.joint("hinge");
    double amplitude = 0;
    double offAxis = 0;
    for (int i = 0; i < model.stepsIn(2); ++i) {
        model.steps(1);
        amplitude = std::max(amplitude, std::abs(hinge.getAngle()));
        const zan::Vec3 w = model.body("bar").getAngularVelocity();
        offAxis = std::max(offAxis, std::hypot(w[0], w[2]));
    }
    EXPECT_LE(amplitude, 1.0 + 1e-3);
    EXPECT_LT(offAxis, 1e-6);
}

// A 1 cm ball on a massless 1 m arm: I / (m L^2) = 4e-5.
std::string bobPendulum(double amplitude, const std::string& hingeLines = "") {
    return "T is Physics3D.System:\n"
           "    pivot is Physics3D.Charges.MateConnector:\n"
           "        position: Math.Vec3.fromXYZ(0, 0, 2)\n"
           "        main_axis: Math.Vec3.Y_AXIS()\n"
           "    bob is Physics3D.Bodies.RigidBody:\n"
           "        ball is Physics3D.Charges.Sphere:\n"
           "            radius: 0.01\n"
           "        arm is Physics3D.Charges.MateConnector:\n"
           "            position: Math.Vec3.fromXYZ(0, 0, 1)\n"
           "            main_axis: Math.Vec3.Y_AXIS()\n" +
           hingeLines +
           "    hinge is Physics3D.Interactions.Hinge:\n"
           "        charges: [pivot, bob.arm]\n"
           "        initial_angle: " +
           number(amplitude) + "\n";
}

TEST(PhysicsConformance, ALightBobOnALongArmSwingsWithTheExactPeriod) {
    Model model(bobPendulum(0.5));
    zan::Constraint1DOF& hinge = model.joint("hinge");
    Swing swing = measureSwing(model, [&] { return hinge.getAngle(); }, 2, 10);
    EXPECT_NEAR(swing.period / pendulumPeriod(1 + 0.4 * 0.01 * 0.01, 0.5) - 1, 0, 1e-2);
}

TEST(PhysicsConformance, ALightBobOnALongArmStaysOnItsCircleAtAMicrosecondStep) {
    Model model(bobPendulum(0.5), 1e-6);
    model.steps(20000);
    const zan::Vec3 p = model.body("bob").getPosition();
    ASSERT_TRUE(p.isFinite());
    EXPECT_NEAR((p - zan::Vec3(0, 0, 2)).length(), 1.0, 1e-6);
    // 20 ms from rest at 0.5 rad: it has barely moved.
    EXPECT_NEAR(model.joint("hinge").getAngle(), 0.5, 1e-2);
}

// A bar turning on a vertical hinge, driven by a velocity motor.
std::string drivenBar(const std::string& interaction) {
    return "T is Physics3D.System:\n"
           "    pivot is Physics3D.Charges.MateConnector:\n"
           "        position: Math.Vec3.fromXYZ(0, 0, 1)\n"
           "    bar is Physics3D.Bodies.RigidBody:\n"
           "        shape is Physics3D.Charges.Box:\n"
           "            size: Math.Vec3.fromXYZ(1.0, 0.04, 0.04)\n"
           "        end is Physics3D.Charges.MateConnector:\n"
           "            position: Math.Vec3.fromXYZ(-0.5, 0, 0)\n"
           "    hinge is Physics3D.Interactions.Hinge:\n"
           "        charges: [pivot, bar.end]\n" +
           interaction;
}

TEST(PhysicsConformance, AVelocityMotorTurnsItsJointAtItsSpeed) {
    Model model(drivenBar("    motor is Physics3D.Interactions.RotationalVelocityMotor:\n"
                          "        charges: [pivot, bar.end]\n"
                          "        desired_speed: 1.0\n"));
    model.run(1);
    EXPECT_NEAR(model.joint("hinge").getAngle(), 1.0, 1e-6);
}

// A bar hung from a horizontal hinge falls from 0.6 rad onto the lower end
// of its range, 0.3 rad, and rests there.
TEST(PhysicsConformance, ARangeHoldsItsJointAtItsEnd) {
    Model model(barPendulum(0.6, false) +
                "    range is Physics3D.Interactions.RotationalRange:\n"
                "        charges: [pivot, bar.top]\n"
                "        start: 0.3\n"
                "        end: 1.0\n");
    model.run(3);
    EXPECT_NEAR(model.joint("hinge").getAngle(), 0.3, 1e-6);
    EXPECT_NEAR(model.joint("hinge").getCurrentSpeed(), 0, 1e-6);
}

// A 2 kg cart on a horizontal rail pushed by a 3 N force motor.
TEST(PhysicsConformance, AForceMotorAcceleratesItsSliderByTheDiscreteFormula) {
    Model model(KorvoZanTest::pushedCart());
    const int n = 60;
    model.steps(n);
    const double h = model.step();
    const double a = 3.0 / 2.0;
    EXPECT_NEAR(model.joint("slide").getAngle(), eulerDistance(a, h, n), 1e-9);
    EXPECT_NEAR(model.joint("slide").getCurrentSpeed(), eulerSpeed(a, h, n), 1e-9);
}

// The 3 N pushed cart held by a velocity motor at speed 0 with a gain of
// 100 N s/m: the motor yields at the speed the push over the gain gives,
// 0.03 m/s, unless it holds zero speed as a spring, which yields by 0.03 m
// and holds there (damped in 0.3 s, so that the cart settles).
class ZeroSpeedSpring : public testing::TestWithParam<bool> {};

TEST_P(ZeroSpeedSpring, HoldsTheCartAtThePushOverTheGainOrLetsItCreepAtThatSpeed) {
    const bool spring = GetParam();
    Model model(KorvoZanTest::pushedCart("    hold is Physics3D.Interactions.LinearVelocityMotor:\n"
                                         "        charges: [rail, cart.guide]\n"
                                         "        gain: 100\n"
                                         "        zero_speed_as_spring: " +
                                         std::string(spring ? "true" : "false") +
                                         "\n"
                                         "        zero_speed_spring_damping is "
                                         "Physics.Interactions.Damping.ConstraintRelaxationTimeDamping:\n"
                                         "            time: 0.3\n"));
    const double yield = 3.0 / 100;
    model.run(3);
    const double x1 = model.joint("slide").getAngle();
    model.run(1);
    const double x2 = model.joint("slide").getAngle();
    if (spring) {
        EXPECT_NEAR(x2, yield, 0.05 * yield);
        EXPECT_NEAR(x2 - x1, 0, 0.01 * yield);
    } else {
        EXPECT_NEAR((x2 - x1) / 1.0, yield, 0.05 * yield);
    }
}

INSTANTIATE_TEST_SUITE_P(PhysicsConformance, ZeroSpeedSpring, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "AsASpring" : "Creeping"; });

const char* GROUND =
    "    ground is Physics3D.Bodies.RigidBody:\n"
    "        kinematics.local_transform.position: Math.Vec3.fromXYZ(0, 0, -0.1)\n"
    "        kinematics.local_transform.rotation: tilt\n"
    "        shape is Physics3D.Charges.Box:\n"
    "            size: Math.Vec3.fromXYZ(6, 2, 0.2)\n"
    "            material: floor\n"
    "    kinematically_controlled: [ground]\n";

// A 0.2 m cube on a ground box tilted by `tilt` about y, both of materials
// that a contact model with friction `mu` joins; densities given or left.
std::string boxOnGround(double tilt, double mu, bool densities) {
    const std::string material = densities ? " is Physics.Charges.Material:\n        density: 500\n"
                                           : " is Physics.Charges.Material\n";
    return "T is Physics3D.System:\n"
           "    tilt is Math.Quat: Math.Quat.angleAxis(" +
           number(tilt) + ", Math.Vec3.Y_AXIS())\n    floor" + material + "    wood" + material + GROUND +
           "    cube is Physics3D.Bodies.RigidBody:\n"
           "        kinematics.local_transform.position: tilt.rotate(Math.Vec3.fromXYZ(0, 0, 0.1))\n"
           "        kinematics.local_transform.rotation: tilt\n"
           "        shape is Physics3D.Charges.Box:\n"
           "            size: Math.Vec3.fromXYZ(0.2, 0.2, 0.2)\n"
           "            material: wood\n"
           "    contact is Physics3D.Interactions.SurfaceContact.PointwiseElasticityDryFrictionModel:\n"
           "        material_1: floor\n"
           "        material_2: wood\n"
           "        friction.coefficient: " +
           number(mu) + "\n";
}

TEST(PhysicsConformance, ABoxRestsOnTheGroundForTenSeconds) {
    Model model(boxOnGround(0, 0.5, true));
    model.run(10);
    const zan::Vec3 p = model.body("cube").getPosition();
    EXPECT_NEAR(p[2], 0.1, 1e-3) << "sink";
    EXPECT_LT(std::hypot(p[0], p[1]), 1e-3) << "drift";
}

struct RampCase {
    const char* name;
    double mu;
    bool densities;
};

class Ramp : public testing::TestWithParam<RampCase> {};

// On a 0.3 rad slope a box sticks while mu is above tan 0.3 = 0.309 and
// slides at g (sin - mu cos) below it.
TEST_P(Ramp, SticksOrSlidesAsCoulombFrictionSays) {
    const double tilt = 0.3;
    const RampCase& c = GetParam();
    Model model(boxOnGround(tilt, c.mu, c.densities));
    const zan::Vec3 downhill(std::cos(tilt), 0, -std::sin(tilt));
    model.run(0.5);
    const double v1 = model.body("cube").getVelocity() * downhill;
    const zan::Vec3 p1 = model.body("cube").getPosition();
    model.run(1);
    const double v2 = model.body("cube").getVelocity() * downhill;
    if (c.mu > std::tan(tilt)) {
        EXPECT_LT((model.body("cube").getPosition() - p1).length(), 1e-3);
        return;
    }
    const double expected = G * (std::sin(tilt) - c.mu * std::cos(tilt));
    EXPECT_NEAR((v2 - v1) / 1.0 / expected - 1, 0, 1e-2);
}

INSTANTIATE_TEST_SUITE_P(PhysicsConformance, Ramp,
                         testing::Values(RampCase{"SticksWithDensities", 0.5, true},
                                         RampCase{"SlidesWithDensities", 0.1, true},
                                         RampCase{"SticksWithDefaultDensities", 0.5, false},
                                         RampCase{"SlidesWithDefaultDensities", 0.1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ConverterCase {
    const char* name;
    const char* multipliers;  // the converter's torque multiplier pairs
    const char* factors;      // and its geometry factor pairs
    double torque;            // on the turbine: multiplier x factor x 10^2
};

class TorqueConverterTables : public testing::TestWithParam<ConverterCase> {};

// A motor turns the pump shaft at 10 rad/s; the turbine shaft (1 kg m^2)
// starts at rest. Tables of one pair each hold their value at every speed
// ratio, so the turbine takes a constant torque, multiplier x geometry
// factor x the pump rate squared, and speeds up at that over its inertia.
TEST_P(TorqueConverterTables, TurnTheTurbineWithTheirMultiplierTimesFactor) {
    const ConverterCase& c = GetParam();
    Model model(std::string("T is Physics3D.System:\n"
                            "    pump is DriveTrain.Shaft\n"
                            "    turbine is DriveTrain.Shaft:\n"
                            "        inertia.inertia: 1\n"
                            "    converter is DriveTrain.EmpiricalTorqueConverter:\n"
                            "        charges: [pump.output, turbine.input]\n"
                            "        velocity_ratio_torque_multiplier_list: ") +
                c.multipliers + "\n        velocity_ratio_geometry_factor_list: " + c.factors +
                "\n"
                "    motor is Physics1D.Interactions.RotationalVelocityMotor:\n"
                "        charges: [pump.input]\n"
                "        desired_speed: 10.0\n"
                "        min_effort: -1000\n"
                "        max_effort: 1000\n");
    model.run(1);
    EXPECT_NEAR(model.unit("turbine").getAngularVelocity(), c.torque, 0.02 * c.torque);
}

INSTANTIATE_TEST_SUITE_P(
    PhysicsConformance, TorqueConverterTables,
    testing::Values(ConverterCase{"StallMultiplier", "[converter.mult_pair1]", "[converter.factor_pair1]", 0.77},
                    ConverterCase{"UnitMultiplier", "[converter.mult_pair6]", "[converter.factor_pair1]", 0.35},
                    ConverterCase{"SmallerFactor", "[converter.mult_pair1]", "[converter.factor_pair4]", 0.55}),
    [](const auto& info) { return std::string(info.param.name); });

class DifferentialRatio : public testing::TestWithParam<double> {};

// A motor turns a differential's drive shaft at 2 rad/s; its two axles,
// alike and free, share its torque equally and turn together at 2 rad/s
// over its gear ratio.
TEST_P(DifferentialRatio, TurnsBothAxlesAtTheDriveShaftsRateOverTheRatio) {
    const double ratio = GetParam();
    Model model("T is Physics3D.System:\n"
                "    drive is DriveTrain.Shaft\n"
                "    left is DriveTrain.Shaft\n"
                "    right is DriveTrain.Shaft\n"
                "    differential is DriveTrain.Differential:\n"
                "        charges: [drive.output, left.input, right.input]\n"
                "        gear_ratio: " +
                number(ratio) +
                "\n"
                "    motor is Physics1D.Interactions.RotationalVelocityMotor:\n"
                "        charges: [drive.input]\n"
                "        desired_speed: 2.0\n"
                "        min_effort: -1000\n"
                "        max_effort: 1000\n");
    model.run(1);
    EXPECT_NEAR(model.unit("drive").getAngularVelocity(), 2.0, 1e-6);
    for (const char* axle : {"left", "right"})
        EXPECT_NEAR(model.unit(axle).getAngularVelocity(), 2.0 / ratio, 1e-3) << axle;
}

INSTANTIATE_TEST_SUITE_P(PhysicsConformance, DifferentialRatio, testing::Values(4.0, 0.5),
                         [](const auto& info) { return info.param > 1 ? "Reducing" : "Overdriving"; });

struct SlipCase {
    const char* name;
    double torque;  // the most the left axle's motor gives, N m
    double rate;    // the left axle's rate after a second, rad/s
};

class LimitedSlip : public testing::TestWithParam<SlipCase> {};

// A torque-limited-slip differential (breakaway 5 N m) whose drive shaft is
// held still: its axles (1 kg m^2 each) can only turn opposite ways, and
// its lock holds them together, so that a torque T on the left axle leaves
// them still while the lock's half, T / 2, is within the breakaway torque,
// and above it turns the left one up at (T / 2 - 5) / 1 rad/s^2 (the right
// one down as fast).
TEST_P(LimitedSlip, HoldsTheAxlesTogetherUpToItsBreakawayTorque) {
    const SlipCase& c = GetParam();
    Model model("T is Physics3D.System:\n"
                "    drive is DriveTrain.Shaft\n"
                "    left is DriveTrain.Shaft:\n"
                "        inertia.inertia: 1\n"
                "    right is DriveTrain.Shaft:\n"
                "        inertia.inertia: 1\n"
                "    differential is DriveTrain.TorqueLimitedSlipDifferential:\n"
                "        charges: [drive.output, left.input, right.input]\n"
                "        gear_ratio: 1\n"
                "        breakaway_torque: 5\n"
                "    hold is Physics1D.Interactions.RotationalVelocityMotor:\n"
                "        charges: [drive.input]\n"
                "        min_effort: -1000\n"
                "        max_effort: 1000\n"
                "    turn is Physics1D.Interactions.RotationalVelocityMotor:\n"
                "        charges: [left.output]\n"
                "        desired_speed: 100\n"
                "        min_effort: " +
                number(-c.torque) + "\n        max_effort: " + number(c.torque) + "\n");
    model.run(1);
    EXPECT_NEAR(model.unit("drive").getAngularVelocity(), 0, 1e-6);
    EXPECT_NEAR(model.unit("left").getAngularVelocity(), c.rate, 1e-3);
    EXPECT_NEAR(model.unit("right").getAngularVelocity(), -c.rate, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(PhysicsConformance, LimitedSlip,
                         testing::Values(SlipCase{"BelowTheBreakawayTorque", 8, 0},
                                         SlipCase{"AboveTheBreakawayTorque", 16, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

class Gearing : public testing::TestWithParam<double> {};

// A motor turns the input shaft at 1 rad/s; a gear of the ratio drives the
// output shaft.
TEST_P(Gearing, TheOutputTurnsAtTheInputOverTheRatio) {
    const double ratio = GetParam();
    Model model("T is Physics3D.System:\n"
                "    input is DriveTrain.Shaft\n"
                "    output is DriveTrain.Shaft\n"
                "    gear is DriveTrain.Gear:\n"
                "        charges: [input.output, output.input]\n"
                "        ratio: " +
                number(ratio) +
                "\n"
                "    motor is Physics1D.Interactions.RotationalVelocityMotor:\n"
                "        charges: [input.input]\n"
                "        desired_speed: 1.0\n"
                "        min_effort: -1000\n"
                "        max_effort: 1000\n");
    model.run(2);
    const double in = model.unit("input").getAngle();
    EXPECT_GT(in, 1.5);
    EXPECT_NEAR(model.unit("output").getAngle(), in / ratio, 1e-9);
    EXPECT_NEAR(model.unit("output").getAngularVelocity(), model.unit("input").getAngularVelocity() / ratio, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(PhysicsConformance, Gearing, testing::Values(2.0, 0.5),
                         [](const auto& info) { return info.param == 2.0 ? "Two" : "Half"; });

// A lock between connectors that are tilted and offset in their bodies puts
// the two connector frames onto each other and holds them there.
TEST(PhysicsConformance, ALockJoinsTiltedOffsetConnectorsExactly) {
    Model model("T is Physics3D.System:\n"
                "    base is Physics3D.Bodies.RigidBody:\n"
                "        kinematics.local_transform.position: Math.Vec3.fromXYZ(0, 0, 1)\n"
                "        shape is Physics3D.Charges.Box\n"
                "        seat is Physics3D.Charges.MateConnector:\n"
                "            position: Math.Vec3.fromXYZ(0.3, -0.2, 0.5)\n"
                "            main_axis: Math.Vec3.fromXYZ(1, 1, 2)\n"
                "            normal: Math.Vec3.fromXYZ(1, -1, 0)\n"
                "    part is Physics3D.Bodies.RigidBody:\n"
                "        shape is Physics3D.Charges.Box:\n"
                "            size: Math.Vec3.fromXYZ(0.3, 0.2, 0.1)\n"
                "        plug is Physics3D.Charges.MateConnector:\n"
                "            position: Math.Vec3.fromXYZ(-0.1, 0.4, 0.2)\n"
                "            main_axis: Math.Vec3.fromXYZ(0, -1, 1)\n"
                "            normal: Math.Vec3.fromXYZ(2, 0, 0)\n"
                "    kinematically_controlled: [base]\n"
                "    lock is Physics3D.Interactions.Lock:\n"
                "        charges: [base.seat, part.plug]\n");
    // The connector frames in world axes: origin, main axis, normal.
    auto frameOf = [&](const char* body, const zan::Vec3& at, zan::Vec3 main, zan::Vec3 normal) {
        const zan::Frame& frame = *model.body(body).getFrame();
        main.normalize();
        normal = normal - main * (normal * main);
        normal.normalize();
        return std::vector<zan::Vec3>{frame.transformPointToWorld(at), frame.transformVectorToWorld(main),
                                      frame.transformVectorToWorld(normal)};
    };
    auto expectTogether = [&](double tolerance) {
        auto seat = frameOf("base", {0.3, -0.2, 0.5}, {1, 1, 2}, {1, -1, 0});
        auto plug = frameOf("part", {-0.1, 0.4, 0.2}, {0, -1, 1}, {2, 0, 0});
        for (std::size_t i = 0; i < 3; ++i) EXPECT_LT((seat[i] - plug[i]).length(), tolerance) << i;
    };
    expectTogether(1e-9);
    // Hanging on the lock, the 6 kg part strains it by the lock's default
    // compliance, 1e-10 per newton.
    model.run(1);
    expectTogether(1e-10 * 6 * G * 2);
}

struct OrderCase {
    const char* name;
    const char* hingeCharges;
    const char* slideCharges;
};

class ChargeOrder : public testing::TestWithParam<OrderCase> {};

// The joints read the model's initial angle and position, which start them
// inside their ranges, whichever charge comes first; with two bodies and
// with one.
TEST_P(ChargeOrder, JointsReadTheInitialValuesAndStartInRange) {
    const OrderCase& c = GetParam();
    Model model(std::string("T is Physics3D.System:\n"
                            "    pivot is Physics3D.Charges.MateConnector:\n"
                            "        position: Math.Vec3.fromXYZ(0, -0.3, 2)\n"
                            "        main_axis: Math.Vec3.Y_AXIS()\n"
                            "    rail is Physics3D.Charges.MateConnector:\n"
                            "        position: Math.Vec3.fromXYZ(3, 0, 0)\n"
                            "        main_axis: Math.Vec3.X_AXIS()\n"
                            "        normal: Math.Vec3.Z_AXIS()\n"
                            "    base is Physics3D.Bodies.RigidBody:\n"
                            "        kinematics.local_transform.position: Math.Vec3.fromXYZ(0, 0, 2)\n"
                            "        shape is Physics3D.Charges.Box:\n"
                            "            size: Math.Vec3.fromXYZ(0.1, 0.1, 0.1)\n"
                            "        pivot is Physics3D.Charges.MateConnector:\n"
                            "            position: Math.Vec3.fromXYZ(0, 0.2, 0)\n"
                            "            main_axis: Math.Vec3.Y_AXIS()\n"
                            "        rail is Physics3D.Charges.MateConnector:\n"
                            "            position: Math.Vec3.fromXYZ(1, 0, -2)\n"
                            "            main_axis: Math.Vec3.X_AXIS()\n"
                            "            normal: Math.Vec3.Z_AXIS()\n"
                            "    kinematically_controlled: [base]\n"
                            "    bar is Physics3D.Bodies.RigidBody:\n"
                            "        shape is Physics3D.Charges.Box:\n"
                            "            size: Math.Vec3.fromXYZ(0.04, 0.04, 1.0)\n"
                            "        top is Physics3D.Charges.MateConnector:\n"
                            "            position: Math.Vec3.fromXYZ(0, 0, 0.5)\n"
                            "            main_axis: Math.Vec3.Y_AXIS()\n"
                            "    block is Physics3D.Bodies.RigidBody:\n"
                            "        shape is Physics3D.Charges.Box:\n"
                            "            size: Math.Vec3.fromXYZ(0.1, 0.1, 0.1)\n"
                            "        guide is Physics3D.Charges.MateConnector:\n"
                            "            main_axis: Math.Vec3.X_AXIS()\n"
                            "            normal: Math.Vec3.Z_AXIS()\n"
                            "    hinge is Physics3D.Interactions.Hinge:\n"
                            "        charges: ") +
                c.hingeCharges +
                "\n"
                "        initial_angle: 0.7\n"
                "    swing is Physics3D.Interactions.RotationalRange:\n"
                "        charges: " +
                c.hingeCharges +
                "\n"
                "        start: 0.5\n"
                "        end: 1.0\n"
                "    slide is Physics3D.Interactions.Prismatic:\n"
                "        charges: " +
                c.slideCharges +
                "\n"
                "        initial_position: 0.3\n"
                "    travel is Physics3D.Interactions.LinearRange:\n"
                "        charges: " +
                c.slideCharges +
                "\n"
                "        start: 0.2\n"
                "        end: 0.5\n");
    EXPECT_NEAR(model.joint("hinge").getAngle(), 0.7, 1e-9);
    EXPECT_NEAR(model.joint("slide").getAngle(), 0.3, 1e-9);
    model.steps(1);
    // Gravity alone moves them in the first step.
    EXPECT_LT(std::abs(model.joint("hinge").getCurrentSpeed()), 0.5);
    EXPECT_LT(std::abs(model.joint("slide").getCurrentSpeed()), 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    PhysicsConformance, ChargeOrder,
    testing::Values(OrderCase{"TwoBodiesFixedFirst", "[base.pivot, bar.top]", "[base.rail, block.guide]"},
                    OrderCase{"TwoBodiesMovingFirst", "[bar.top, base.pivot]", "[block.guide, base.rail]"},
                    OrderCase{"WorldFirst", "[pivot, bar.top]", "[rail, block.guide]"},
                    OrderCase{"BodyFirst", "[bar.top, pivot]", "[block.guide, rail]"}),
    [](const auto& info) { return std::string(info.param.name); });

struct DrivenJointCase {
    const char* name;
    bool hinge;             // else a prismatic joint
    const char* charges;    // of the joint and of its velocity motor
    double bodyDirection;   // +1 where the body moves with the joint's coordinate
};

class DrivenJoint : public testing::TestWithParam<DrivenJointCase> {};

// A free body on a hinge about the world's z axis, or on a rail along its x
// axis, driven by a velocity motor whose input receives +0.2: the joint's
// output runs at +0.2 (rad or m per second), and so does the body, about or
// along its connector's axis, where the joint's coordinate is the body's own
// (a lone charge, or the body's connector second); with the body's connector
// first, the coordinate is the world side's relative to the body, which then
// moves at -0.2.
TEST_P(DrivenJoint, ItsVelocityInputMovesTheBodyAndItsOutputFollows) {
    const DrivenJointCase& c = GetParam();
    const std::string axis = c.hinge ? "Math.Vec3.Z_AXIS()" : "Math.Vec3.X_AXIS()";
    const std::string motor = c.hinge ? "RotationalVelocityMotor" : "LinearVelocityMotor";
    KorvoZanTest::SignalScene scene(
        "T is Physics3D.System:\n"
        "    anchor is Physics3D.Charges.MateConnector:\n"
        "        main_axis: " + axis + "\n"
        "        normal: Math.Vec3.Y_AXIS()\n"
        "    part is Physics3D.Bodies.RigidBody:\n"
        "        shape is Physics3D.Charges.Box:\n"
        "            size: Math.Vec3.fromXYZ(0.4, 0.1, 0.1)\n"
        "        seat is Physics3D.Charges.MateConnector:\n"
        "            main_axis: " + axis + "\n"
        "            normal: Math.Vec3.Y_AXIS()\n"
        "    joint is Physics3D.Interactions." + (c.hinge ? "Hinge" : "Prismatic") + ":\n"
        "        charges: " + c.charges + "\n"
        "    drive is Physics3D.Interactions." + motor + ":\n"
        "        charges: " + c.charges + "\n"
        "    speed is Physics3D.Signals." + motor + "VelocityInput:\n"
        "        motor: drive\n"
        "    coordinate is Physics3D.Signals." +
        (c.hinge ? "HingeAngleOutput:\n        hinge" : "PrismaticPositionOutput:\n        prismatic") + ": joint\n");
    zan::RigidBody& part = *scene.model.body("part");
    const int steps = 60;
    const double seconds = steps * scene.model.simulation->getTimeStep();
    scene.send("speed", 0.2);
    scene.step(steps);
    EXPECT_NEAR(scene.real("coordinate"), 0.2 * seconds, 1e-6);
    const double moved = c.bodyDirection * 0.2 * seconds;
    if (c.hinge) {
        const zan::Vec3 x = part.getFrame()->transformVectorToWorld(zan::Vec3::X_AXIS());
        EXPECT_NEAR(std::atan2(x[1], x[0]), moved, 1e-6);
        EXPECT_NEAR(part.getAngularVelocity()[2], c.bodyDirection * 0.2, 1e-6);
    } else {
        EXPECT_NEAR(part.getPosition()[0], moved, 1e-6);
        EXPECT_NEAR(part.getVelocity()[0], c.bodyDirection * 0.2, 1e-6);
    }
}

INSTANTIATE_TEST_SUITE_P(
    PhysicsConformance, DrivenJoint,
    testing::Values(DrivenJointCase{"HingeOfOneCharge", true, "[part.seat]", 1},
                    DrivenJointCase{"HingeWorldFirst", true, "[anchor, part.seat]", 1},
                    DrivenJointCase{"HingeBodyFirst", true, "[part.seat, anchor]", -1},
                    DrivenJointCase{"PrismaticOfOneCharge", false, "[part.seat]", 1},
                    DrivenJointCase{"PrismaticWorldFirst", false, "[anchor, part.seat]", 1},
                    DrivenJointCase{"PrismaticBodyFirst", false, "[part.seat, anchor]", -1}),
    [](const auto& info) { return std::string(info.param.name); });

// The mass alone does not make the tensor: the bar's own inertia, scaled to
// the mass, gives the period, which does not depend on the mass.
TEST(PhysicsConformance, ABodyWithOnlyItsMassSetSwingsWithItsShapesInertia) {
    Model model(barPendulum(0.05, false, "        inertia.mass: 1.0\n"), 1e-3);
    EXPECT_DOUBLE_EQ(model.body("bar").getMassProperties()->getMass(), 1.0);
    zan::Constraint1DOF& hinge = model.joint("hinge");
    Swing swing = measureSwing(model, [&] { return hinge.getAngle(); }, 2, 10);
    EXPECT_NEAR(swing.period / pendulumPeriod(BAR_REDUCED_LENGTH, 0.05) - 1, 0, 1e-3);
}

}  // namespace
