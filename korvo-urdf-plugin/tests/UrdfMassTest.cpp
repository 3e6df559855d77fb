// The masses an imported robot moves with: what the URDF gives, read back
// from the engine's dynamics. Massless frames weigh nothing, also when they
// write a mass of 0; a link without a usable tensor takes its shape's; small
// numbers keep their digits.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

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
