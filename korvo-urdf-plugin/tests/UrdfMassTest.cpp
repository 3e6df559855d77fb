// The masses an imported robot moves with: what the URDF gives, read back
// from the engine's dynamics. Massless frames weigh nothing, also when they
// write a mass of 0; a link without a usable tensor takes its shape's; small
// numbers keep their digits.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <ode/ode.h>

#include "UrdfFixtures.h"
#include "zanSDK/Assembly.h"

namespace {

using UrdfTest::link;
using UrdfTest::RobotScene;

constexpr double g = 9.80665;

std::string inertial(const std::string& mass, const std::string& tensor, const std::string& cm = "0 0 0") {
    std::istringstream moments(tensor);
    std::string ixx, iyy, izz;
    moments >> ixx >> iyy >> izz;
    return "<inertial><origin xyz=\"" + cm + "\"/><mass value=\"" + mass + "\"/><inertia ixx=\"" + ixx +
           "\" ixy=\"0\" ixz=\"0\" iyy=\"" + iyy + "\" iyz=\"0\" izz=\"" + izz + "\"/></inertial>";
}

// A kinematic mount for the robot to hang from.
const std::string mount = UrdfTest::boxLink("mount", 1.0, "0.1 0.1 0.1");
const char* const hangFromTheMount = "Scene is Robot:\n    kinematically_controlled: [mount]\n";

// The mass ODE integrates the body with.
double odeMass(const zan::RigidBody* body) {
    dMass mass;
    dBodyGetMass(body->getOdeBody(), &mass);
    return mass.mass;
}

double totalOdeMass(const RobotScene& scene) {
    double total = 0;
    for (const auto& body : scene.result.assembly()->getRigidBodies()) {
        total += odeMass(body.get());
    }
    return total;
}

TEST(UrdfMass, AToolFrameOfMassZeroAddsNothingToTheArm) {
    RobotScene scene(UrdfTest::robot(mount + link("arm", inertial("2", "0.01 0.01 0.01", "0 0 -0.2")) +
                                     link("tool0", inertial("0", "0.001 0.001 0.001")) +
                                     UrdfTest::joint("swing", "continuous", "mount", "arm", "0 0 0", "0 1 0") +
                                     UrdfTest::joint("flange", "fixed", "arm", "tool0", "0 0 -0.4", "")),
                     hangFromTheMount);
    ASSERT_TRUE(scene.result.errors().empty()) << scene.printed;
    // A massless frame locked onto a link is welded onto it and weighs next
    // to nothing.
    ASSERT_NE(scene.body("Scene.tool0"), nullptr);
    EXPECT_DOUBLE_EQ(odeMass(scene.body("Scene.tool0")), 1e-14);
    EXPECT_NEAR(totalOdeMass(scene), 3.0, 1e-13);
}

TEST(UrdfMass, AMasslessLinkBetweenTwoHingesMovesWithBoth) {
    // A massless gimbal: about y, then about x, with a weight off both axes.
    RobotScene scene(UrdfTest::robot(mount + link("gimbal", inertial("0", "0 0 0")) +
                                     link("weight", inertial("1", "0.001 0.001 0.001", "0.1 0.1 -0.3")) +
                                     UrdfTest::joint("pitch", "continuous", "mount", "gimbal", "0 0 0", "0 1 0") +
                                     UrdfTest::joint("roll", "continuous", "gimbal", "weight", "0 0 0", "1 0 0")),
                     hangFromTheMount);
    ASSERT_TRUE(scene.result.errors().empty()) << scene.printed;
    EXPECT_TRUE(scene.log.contains("[warning] Link gimbal has no mass, nor a link with mass locked to it: it moves "
                                   "with 1e-05 kg and moments of inertia of 1e-07 kg m^2"))
        << scene.log.text();
    for (const char* joint : {"Scene.pitch.mate", "Scene.roll.mate"}) {
        ASSERT_NE(scene.joint(joint), nullptr) << joint;
    }
    scene.run(0.5);
    for (const char* joint : {"Scene.pitch.mate", "Scene.roll.mate"}) {
        EXPECT_GT(std::abs(scene.joint(joint)->getAngle()), 0.05) << joint;
    }
}

class UrdfTensorOfNoUse : public testing::TestWithParam<const char*> {};

TEST_P(UrdfTensorOfNoUse, ALinkWithMassTakesItsBoxesInstead) {
    // A box of 1 kg, 0.1 x 0.1 x 1 m, hanging from its top edge.
    RobotScene scene(UrdfTest::robot(mount + link("bar", inertial("1", GetParam(), "0 0 -0.5") +
                                                             "<collision><origin xyz=\"0 0 -0.5\"/><geometry>"
                                                             "<box size=\"0.1 0.1 1\"/></geometry></collision>") +
                                     UrdfTest::joint("swing", "continuous", "mount", "bar", "0 0 0", "0 1 0")),
                     std::string(hangFromTheMount) + "    swing.mate.initial_angle: 0.1\n");
    ASSERT_TRUE(scene.result.errors().empty()) << scene.printed;
    const double inertia = (0.01 + 1.0) / 12 + 0.25;
    const double period = 2 * M_PI * std::sqrt(inertia / (g * 0.5)) * (1 + 0.01 / 16);
    EXPECT_NEAR(UrdfTest::swingPeriod(scene, "Scene.swing.mate", 5.0), period, 0.01 * period);
}

// Moments ixx, iyy, izz: none at all, or a rod's without the one about its
// axis, which no body has.
INSTANTIATE_TEST_SUITE_P(Tensors, UrdfTensorOfNoUse, testing::Values("0 0 0", "0.08 0.08 0"));

TEST(UrdfMass, AMovingLinkWithoutMassKeepsItsSpheresWhenAFrameHangsOnIt) {
    // A ball of radius 0.03 on a rod of 0.3 that weighs nothing, with a
    // frame at the ball whose name sorts first.
    RobotScene scene(UrdfTest::robot(mount + link("ball", "<collision><origin xyz=\"0 0 -0.3\"/><geometry>"
                                                         "<sphere radius=\"0.03\"/></geometry></collision>") +
                                     link("antenna") +
                                     UrdfTest::joint("swing", "continuous", "mount", "ball", "0 0 0", "0 1 0") +
                                     UrdfTest::joint("flange", "fixed", "ball", "antenna", "0 0 -0.3", "")),
                     std::string(hangFromTheMount) + "    swing.mate.initial_angle: 0.1\n");
    ASSERT_TRUE(scene.result.errors().empty()) << scene.printed;
    // The engine's density, 1000 kg/m^3.
    EXPECT_NEAR(odeMass(scene.body("Scene.ball")), 4.0 / 3.0 * M_PI * 0.03 * 0.03 * 0.03 * 1000, 1e-9);
    const double inertia = 0.4 * 0.03 * 0.03 + 0.3 * 0.3;
    const double period = 2 * M_PI * std::sqrt(inertia / (g * 0.3)) * (1 + 0.01 / 16);
    EXPECT_NEAR(UrdfTest::swingPeriod(scene, "Scene.swing.mate", 5.0), period, 0.01 * period);
}

// An arm of 2 kg, its centre of mass 0.4 m below a hinge about y on a base
// bolted to the world; the hinge's origin turned by `rpy`; let go at 0.3 rad.
std::string boltedArm(const std::string& rpy, const std::string& more) {
    return UrdfTest::robot("  <link name=\"world\"/>\n" + UrdfTest::boxLink("base", 5.0, "0.1 0.1 0.1") +
                           link("arm", inertial("2", "0.02 0.02 0.001", "0 0 -0.4")) + more +
                           UrdfTest::joint("bolt", "fixed", "world", "base", "0 0 1", "") +
                           UrdfTest::joint("swing", "continuous", "base", "arm", "0 0 -0.1", "0 1 0", "", rpy));
}

std::vector<double> swingOfASecond(RobotScene& scene) {
    std::vector<double> angles;
    for (int step = 0; step < 60; ++step) {
        scene.run(1.0 / 60.0);
        angles.push_back(scene.joint("Scene.swing.mate")->getAngle());
    }
    return angles;
}

class UrdfMasslessFrame : public testing::TestWithParam<const char*> {};

TEST_P(UrdfMasslessFrame, FarFromItsLinksCentreOfMassChangesNothingInTheSwing) {
    const std::string model = "Scene is Robot:\n    swing.mate.initial_angle: 0.3\n";
    RobotScene bare(boltedArm(GetParam(), ""), model);
    RobotScene framed(boltedArm(GetParam(), link("tool") + UrdfTest::joint("flange", "fixed", "arm", "tool",
                                                                          "0.5 0 0", "", "", "0 0.7 0")),
                      model);
    ASSERT_TRUE(bare.result.errors().empty()) << bare.printed;
    ASSERT_TRUE(framed.result.errors().empty()) << framed.printed;
    const zan::Vec3 base = framed.body("Scene.base")->getPosition();
    const std::vector<double> expected = swingOfASecond(bare);
    const std::vector<double> angles = swingOfASecond(framed);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_NEAR(angles[i], expected[i], 1e-9) << i;
    }
    EXPECT_NEAR((framed.body("Scene.base")->getPosition() - base).length(), 0, 1e-9);
    // The frame stays half a metre out from the arm.
    const zan::RigidBody* arm = framed.body("Scene.arm");
    EXPECT_NEAR((framed.body("Scene.tool")->getPosition() - arm->getPosition()).length(), 0.5, 1e-9);
}

// The hinge's origin unturned, and turned half a turn about x.
INSTANTIATE_TEST_SUITE_P(HingeOrigins, UrdfMasslessFrame, testing::Values("0 0 0", "3.141592653589793 0 0"));

// A cube of 0.1 m without <inertial>: 1 kg at the engine's density.
const std::string cubeByItsShape = "<collision><geometry><box size=\"0.1 0.1 0.1\"/></geometry></collision>";
const double cubeMoment = 1.0 * (0.01 + 0.01) / 12;

// The period of a pendulum of that inertia about its hinge, mass and centre
// of mass below the hinge, let go at 0.1 rad.
double period(double inertia, double mass, double arm) {
    return 2 * M_PI * std::sqrt(inertia / (mass * g * arm)) * (1 + 0.01 / 16);
}

TEST(UrdfMass, ALinkWithoutInertialWeighsWhatItsShapeGivesOnAnyJoint) {
    // Bolted below a rod of 1 kg whose centre of mass is 0.25 m below the
    // hinge: 2 kg, 0.375 m below it.
    RobotScene fixed(UrdfTest::robot(mount + link("rod", inertial("1", "0.001 0.001 0.001", "0 0 -0.25")) +
                                     link("weight", cubeByItsShape) +
                                     UrdfTest::joint("swing", "continuous", "mount", "rod", "0 0 0", "0 1 0") +
                                     UrdfTest::joint("bolt", "fixed", "rod", "weight", "0 0 -0.5", "")),
                     std::string(hangFromTheMount) + "    swing.mate.initial_angle: 0.1\n");
    // Hinged itself, with its centre 0.5 m below the hinge.
    RobotScene moving(UrdfTest::robot(mount +
                                      link("weight", "<collision><origin xyz=\"0 0 -0.5\"/><geometry><box "
                                                     "size=\"0.1 0.1 0.1\"/></geometry></collision>") +
                                      UrdfTest::joint("swing", "continuous", "mount", "weight", "0 0 0", "0 1 0")),
                      std::string(hangFromTheMount) + "    swing.mate.initial_angle: 0.1\n");
    for (RobotScene* scene : {&fixed, &moving}) {
        ASSERT_TRUE(scene->result.errors().empty()) << scene->printed;
    }
    const double bolted = period(0.001 + 0.25 * 0.25 + cubeMoment + 0.5 * 0.5, 2, 0.375);
    EXPECT_NEAR(UrdfTest::swingPeriod(fixed, "Scene.swing.mate", 5.0), bolted, 0.005 * bolted);
    const double hinged = period(cubeMoment + 0.5 * 0.5, 1, 0.5);
    EXPECT_NEAR(UrdfTest::swingPeriod(moving, "Scene.swing.mate", 5.0), hinged, 0.005 * hinged);
}

TEST(UrdfMass, APointMassTipWithoutAShapeLoadsWithTheLeastMomentsAndAWarning) {
    // 1 g at the end of a rod of 1 kg, 1 m below the hinge, its tensor all
    // zero: it swings as a point mass there.
    RobotScene scene(UrdfTest::robot(mount + link("rod", inertial("1", "0.01 0.01 0.001", "0 0 -0.5")) +
                                     link("tip", inertial("0.001", "0 0 0")) +
                                     UrdfTest::joint("swing", "continuous", "mount", "rod", "0 0 0", "0 1 0") +
                                     UrdfTest::joint("end", "fixed", "rod", "tip", "0 0 -1", "")),
                     std::string(hangFromTheMount) + "    swing.mate.initial_angle: 0.1\n");
    ASSERT_TRUE(scene.result.errors().empty()) << scene.printed;
    // The heaviest link, the mount, has 1 kg and moments of 0.01 kg m^2.
    EXPECT_TRUE(scene.log.contains("[warning] Link tip has an inertia tensor (ixx 0, ixy 0, ixz 0, iyy 0, iyz 0, izz "
                                   "0) that is not positive definite and no collision shape to take one from; it "
                                   "moves with (ixx 1e-07, ixy 0, ixz 0, iyy 1e-07, iyz 0, izz 1e-07)"))
        << scene.log.text();
    const double expected = period(0.01 + 0.25 + 1e-7 + 0.001 * 1.0, 1.001, (0.5 + 0.001) / 1.001);
    EXPECT_NEAR(UrdfTest::swingPeriod(scene, "Scene.swing.mate", 5.0), expected, 0.002 * expected);
}

TEST(UrdfMass, SmallMomentsKeepTheirDigits) {
    RobotScene scene(UrdfTest::robot(link("speck", inertial("1e-7", "4e-11 3.3333e-9 1.23456789012345e-10") +
                                                       "<collision><geometry><sphere radius=\"0.001\"/></geometry>"
                                                       "</collision>")),
                     "Scene is Robot\n");
    ASSERT_TRUE(scene.result.errors().empty()) << scene.printed;
    const zan::RigidBody* speck = scene.body("Scene.speck");
    ASSERT_NE(speck, nullptr);
    const zan::SPDMatrix3x3 tensor = speck->getMassProperties()->getInertiaTensor();
    const double expected[] = {4e-11, 3.3333e-9, 1.23456789012345e-10};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(tensor(i, i), expected[i], 1e-15 * expected[i]) << i;
    }
    EXPECT_NEAR(odeMass(speck), 1e-7, 1e-15 * 1e-7);
}

}  // namespace
