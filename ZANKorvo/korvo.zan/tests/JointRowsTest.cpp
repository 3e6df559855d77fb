// What a joint's rows and controllers do, loaded from model text: elastic
// rows bend by their own stiffness on their own axis, slack is free play,
// a slack hinge keeps its friction, a range gives way beyond the effort
// that bounds it, and every range a model adds holds.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "korvo.zan/tests/SteppedModel.h"

namespace {

using KorvoZanTest::G;
using KorvoZanTest::number;
using KorvoZanTest::SteppedModel;

// A 1 kg bar of 1 m along x, held at its end at (0, 0, 1) by a joint whose
// main axis runs along the bar and whose normal points up, so that its
// weight bends the joint about the axis across the bar (`around_cross`)
// and pulls it down (`along_normal`). Main axis and normal are the same in
// both connectors; the bar's connector comes second, or first.
std::string cantilever(const std::string& kind, const std::string& jointLines, bool barFirst = false) {
    return "T is Physics3D.System:\n"
           "    pivot is Physics3D.Charges.MateConnector:\n"
           "        position: Math.Vec3.fromXYZ(0, 0, 1)\n"
           "        main_axis: Math.Vec3.X_AXIS()\n"
           "        normal: Math.Vec3.Z_AXIS()\n"
           "    bar is Physics3D.Bodies.RigidBody:\n"
           "        kinematics.local_transform.position: Math.Vec3.fromXYZ(0.5, 0, 1)\n"
           "        inertia.mass: 1.0\n"
           "        shape is Physics3D.Charges.Box:\n"
           "            size: Math.Vec3.fromXYZ(1.0, 0.04, 0.04)\n"
           "        end is Physics3D.Charges.MateConnector:\n"
           "            position: Math.Vec3.fromXYZ(-0.5, 0, 0)\n"
           "            main_axis: Math.Vec3.X_AXIS()\n"
           "            normal: Math.Vec3.Z_AXIS()\n"
           "    joint is Physics3D.Interactions." +
           kind +
           ":\n"
           "        charges: " +
           (barFirst ? "[bar.end, pivot]" : "[pivot, bar.end]") + "\n" + jointLines;
}

// How far the bar's end has gone down, and the bar's tilt below the level.
struct Bend {
    double drop;
    double tilt;
};

Bend bendOf(const SteppedModel& model) {
    const zan::Frame& frame = *model.body("bar").getFrame();
    const zan::Vec3 end = frame.transformPointToWorld({-0.5, 0, 0});
    const zan::Vec3 along = frame.transformVectorToWorld(zan::Vec3::X_AXIS());
    return {1 - end[2], std::atan2(-along[2], std::hypot(along[0], along[1]))};
}

// The tilt at which a stiffness k about the end holds the bar's weight,
// whose moment shrinks as the bar tilts: k t = m g (L / 2) cos t.
double restingTilt(double k) {
    double t = 0;
    for (int i = 0; i < 50; ++i) t = G * 0.5 * std::cos(t) / k;
    return t;
}

struct ElasticCase {
    const char* name;
    const char* kind;
    const char* deformation;
    bool barFirst;
};

class ElasticRows : public testing::TestWithParam<ElasticCase> {};

// Bending rows of 100 N m/rad and a vertical row of 1e6 N/m: the bar tilts
// by the moment over the bending stiffness and drops by its weight over the
// vertical stiffness, each row by its own; the stiffer across-bar rows of
// 1e8 do not soften them.
TEST_P(ElasticRows, BendByTheirOwnStiffness) {
    const ElasticCase& c = GetParam();
    SteppedModel model(cantilever(c.kind, std::string("        deformation is Physics3D.Interactions.Deformation.") +
                                              c.deformation +
                                              ":\n"
                                              "            around_cross.stiffness: 100\n"
                                              "            along_normal.stiffness: 1e6\n",
                                  c.barFirst));
    model.run(5);
    const Bend bend = bendOf(model);
    EXPECT_NEAR(bend.tilt / restingTilt(100) - 1, 0, 1e-2);
    EXPECT_NEAR(bend.drop / (G / 1e6) - 1, 0, 1e-2);
    EXPECT_LT(model.body("bar").getAngularVelocity().length(), 1e-4);
}

INSTANTIATE_TEST_SUITE_P(
    JointRows, ElasticRows,
    testing::Values(ElasticCase{"Hinge", "ElasticHinge", "HingeElasticityDeformation", false},
                    ElasticCase{"Prismatic", "ElasticPrismatic", "PrismaticElasticityDeformation", false},
                    ElasticCase{"Cylindrical", "Cylindrical", "CylindricalElasticityDeformation", false},
                    ElasticCase{"Lock", "Lock", "LockElasticityDeformation", false},
                    ElasticCase{"HingeBarFirst", "ElasticHinge", "HingeElasticityDeformation", true},
                    ElasticCase{"LockBarFirst", "Lock", "LockElasticityDeformation", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A lock whose six rows are alike bends by them as well, its three point rows
// one ODE ball joint.
TEST(JointRows, ALockOfLikeRowsBendsByThem) {
    SteppedModel model(cantilever("Lock", "        deformation is Physics3D.Interactions.Deformation."
                                          "LockElasticityDeformation:\n"
                                          "            default_stiffness: 1e4\n"));
    model.run(5);
    const Bend bend = bendOf(model);
    EXPECT_NEAR(bend.tilt / restingTilt(1e4) - 1, 0, 1e-2);
    EXPECT_NEAR(bend.drop / (G / 1e4) - 1, 0, 1e-2);
}

struct AxisCase {
    const char* axis;       // the soft translational row
    const char* mainAxis;   // the connectors' main axis
    const char* normal;     // and normal
};

class SoftRow : public testing::TestWithParam<AxisCase> {};

// A 1 kg block hung at its centre from a lock whose rows are stiff (1e8)
// but for one of 1e4 N/m, turned so that the weight pulls along that row:
// it drops by m g / 1e4, whichever axis the row is.
TEST_P(SoftRow, TakesTheWeightAlongItsOwnAxis) {
    const AxisCase& c = GetParam();
    const auto axes = [&c](const std::string& indent) {
        return indent + "main_axis: Math.Vec3." + c.mainAxis + "()\n" + indent + "normal: Math.Vec3." + c.normal +
               "()\n";
    };
    SteppedModel model("T is Physics3D.System:\n"
                       "    pivot is Physics3D.Charges.MateConnector:\n"
                       "        position: Math.Vec3.fromXYZ(0, 0, 1)\n" +
                       axes("        ") +
                       "    block is Physics3D.Bodies.RigidBody:\n"
                       "        kinematics.local_transform.position: Math.Vec3.fromXYZ(0, 0, 1)\n"
                       "        inertia.mass: 1.0\n"
                       "        shape is Physics3D.Charges.Box\n"
                       "        centre is Physics3D.Charges.MateConnector:\n" +
                       axes("            ") +
                       "    joint is Physics3D.Interactions.Lock:\n"
                       "        charges: [pivot, block.centre]\n"
                       "        deformation is Physics3D.Interactions.Deformation.LockElasticityDeformation:\n"
                       "            default_stiffness: 1e8\n"
                       "            " +
                       c.axis + ".stiffness: 1e4\n");
    model.run(5);
    const zan::Vec3 moved = model.body("block").getPosition() - zan::Vec3(0, 0, 1);
    EXPECT_NEAR(-moved.z() / (G / 1e4) - 1, 0, 1e-2);
    EXPECT_NEAR(std::hypot(moved.x(), moved.y()), 0, 1e-7);
}

INSTANTIATE_TEST_SUITE_P(JointRows, SoftRow,
                         testing::Values(AxisCase{"along_normal", "X_AXIS", "Z_AXIS"},
                                         AxisCase{"along_main", "Z_AXIS", "X_AXIS"},
                                         AxisCase{"along_cross", "X_AXIS", "Y_AXIS"}),
                         [](const auto& info) { return std::string(info.param.axis); });

struct SlackCase {
    const char* name;
    const char* kind;
    const char* slack;
    const char* lines;
    double drop;
    double tilt;
    bool barFirst;
};

class Slack : public testing::TestWithParam<SlackCase> {};

// Free play along the normal lets the bar's end down by the slack distance;
// free play in angle lets the bar tilt by the slack angle; then the rigid
// rows hold it.
TEST_P(Slack, IsFreePlayUpToTheSlack) {
    const SlackCase& c = GetParam();
    SteppedModel model(cantilever(c.kind, std::string("        slack is Physics3D.Interactions.Slack.") + c.slack +
                                              ":\n" + c.lines,
                                  c.barFirst));
    model.run(3);
    const Bend bend = bendOf(model);
    EXPECT_NEAR(bend.drop, c.drop, 1e-4);
    EXPECT_NEAR(bend.tilt, c.tilt, 1e-4);
}

const char* const DISTANCE =
    "            along_normal is Physics.Interactions.Slack.ConstantDistanceSlack:\n"
    "                distance: 0.05\n";
const char* const ANGLE =
    "            around_all_axes is Physics.Interactions.Slack.ConstantAngleSlack:\n"
    "                angle: 0.1\n";

INSTANTIATE_TEST_SUITE_P(
    JointRows, Slack,
    testing::Values(SlackCase{"HingeDropsByItsSlack", "Hinge", "ConstantHingeSlack", DISTANCE, 0.05, 0, false},
                    SlackCase{"HingeTiltsByItsSlackAngle", "Hinge", "ConstantHingeSlack", ANGLE, 0, 0.1, false},
                    SlackCase{"PrismaticDropsByItsSlack", "Prismatic", "ConstantPrismaticSlack", DISTANCE, 0.05, 0,
                              false},
                    SlackCase{"CylindricalTiltsByItsSlackAngle", "Cylindrical", "ConstantCylindricalSlack", ANGLE, 0,
                              0.1, false},
                    SlackCase{"LockDropsByItsSlack", "Lock", "ConstantLockSlack", DISTANCE, 0.05, 0, false},
                    SlackCase{"HingeBarFirstDropsByItsSlack", "Hinge", "ConstantHingeSlack", DISTANCE, 0.05, 0, true},
                    SlackCase{"LockBarFirstTiltsByItsSlackAngle", "Lock", "ConstantLockSlack", ANGLE, 0, 0.1, true}),
    [](const auto& info) { return std::string(info.param.name); });

// A disc of unit mass and inertia (a body's defaults) on a vertical hinge
// to the world, turned by a torque motor; `lines` join the model, and act
// on the hinge's charges, DISC.
const char* const DISC = "[pivot, disc.axle]";

std::string turnedDisc(double torque, const std::string& hingeLines, const std::string& lines = "") {
    return "T is Physics3D.System:\n"
           "    pivot is Physics3D.Charges.MateConnector\n"
           "    disc is Physics3D.Bodies.RigidBody:\n"
           "        axle is Physics3D.Charges.MateConnector\n"
           "    hinge is Physics3D.Interactions.Hinge:\n"
           "        charges: " + std::string(DISC) + "\n" +
           hingeLines +
           "    push is Physics3D.Interactions.TorqueMotor:\n"
           "        charges: " + DISC + "\n"
           "        default_torque: " +
           number(torque) +
           "\n"
           "        min_effort: -10\n"
           "        max_effort: 10\n" +
           lines;
}

// Angle and rate after n steps of h from rest under the constant angular
// acceleration a, as semi-implicit Euler integrates them.
double eulerAngle(double a, double h, int n) { return a * h * h * n * (n + 1) / 2; }

class SlackFriction : public testing::TestWithParam<bool> {};

// A friction limit of 2 N m against 3 N m of torque leaves 1 rad/s^2, with
// free play in the hinge as without it.
TEST_P(SlackFriction, TheHingeKeepsItsFriction) {
    const std::string slack = GetParam() ? "        slack is Physics3D.Interactions.Slack.ConstantHingeSlack:\n"
                                           "            along_normal is Physics.Interactions.Slack."
                                           "ConstantDistanceSlack:\n"
                                           "                distance: 0.01\n"
                                         : "";
    SteppedModel model(turnedDisc(3, slack +
                                         "        friction is Physics.Interactions.Friction.ConstantLimitFriction:\n"
                                         "            limit: 2\n"));
    const int n = 60;
    model.steps(n);
    EXPECT_NEAR(model.joint("hinge").getAngle(), eulerAngle(1, model.step(), n), 1e-6);
}

INSTANTIATE_TEST_SUITE_P(JointRows, SlackFriction, testing::Bool(),
                         [](const auto& info) { return info.param ? "WithSlack" : "WithoutSlack"; });

class RangeEffort : public testing::TestWithParam<double> {};

// The disc starts at the end of a range, 0.2 rad, pushed on by 4.3 N m. A
// range whose efforts reach 10 N m holds it there; one of 1 N m gives way,
// leaving the disc 3.3 rad/s^2.
TEST_P(RangeEffort, BoundsTheForceThatHoldsTheRange) {
    const double effort = GetParam();
    SteppedModel model(turnedDisc(4.3, "        initial_angle: 0.2\n",
                                  "    stop is Physics3D.Interactions.RotationalRange:\n"
                                  "        charges: " + std::string(DISC) + "\n"
                                  "        start: -1\n"
                                  "        end: 0.2\n"
                                  "        min_effort: " +
                                      number(-effort) + "\n        max_effort: " + number(effort) + "\n"));
    zan::Constraint1DOF& hinge = model.joint("hinge");
    model.run(0.5);
    const double before = hinge.getCurrentSpeed();
    model.run(1);
    if (effort > 4.3) {
        EXPECT_NEAR(hinge.getAngle(), 0.2, 1e-6);
        EXPECT_NEAR(hinge.getCurrentSpeed(), 0, 1e-6);
        return;
    }
    EXPECT_NEAR(hinge.getCurrentSpeed() - before, 4.3 - effort, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(JointRows, RangeEffort, testing::Values(1.0, 10.0),
                         [](const auto& info) { return info.param < 4.3 ? "GivesWay" : "Holds"; });

struct TwoRangesCase {
    const char* name;
    bool linear;
    bool narrowFirst;
};

class TwoRanges : public testing::TestWithParam<TwoRangesCase> {};

// A cart on a rail, or the disc on its hinge, pushed by 3 N (N m) against
// two ranges, [-1, 1] and [-0.2, 0.2], in either order: the narrower holds
// it at 0.2.
TEST_P(TwoRanges, TheNarrowerHolds) {
    const TwoRangesCase& c = GetParam();
    const std::string kind = c.linear ? "LinearRange" : "RotationalRange";
    const std::string charges = c.linear ? "[rail, cart.guide]" : DISC;
    auto range = [&](const char* name, double end) {
        return "    " + std::string(name) + " is Physics3D.Interactions." + kind + ":\n        charges: " + charges +
               "\n        start: " + number(-end) + "\n        end: " + number(end) + "\n";
    };
    const std::string ranges =
        c.narrowFirst ? range("narrow", 0.2) + range("wide", 1) : range("wide", 1) + range("narrow", 0.2);
    SteppedModel model(c.linear ? KorvoZanTest::pushedCart(ranges) : turnedDisc(3, "", ranges));
    model.run(3);
    zan::Constraint1DOF& joint = model.joint(c.linear ? "slide" : "hinge");
    EXPECT_NEAR(joint.getAngle(), 0.2, 1e-6);
    EXPECT_NEAR(joint.getCurrentSpeed(), 0, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(JointRows, TwoRanges,
                         testing::Values(TwoRangesCase{"LinearWideFirst", true, false},
                                         TwoRangesCase{"LinearNarrowFirst", true, true},
                                         TwoRangesCase{"RotationalWideFirst", false, false},
                                         TwoRangesCase{"RotationalNarrowFirst", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
