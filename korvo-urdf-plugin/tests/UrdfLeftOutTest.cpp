// What the URDF import does not read it names in one warning per robot:
// the collision elements after a link's first, joint damping and friction
// with their values, mimic joints; a link without collision stays silent.
// The damping and friction a URDF gives a joint are given in model text as
// the README shows, and act as their closed form says.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "UrdfFixtures.h"
#include "zanSDK/Assembly.h"

namespace UrdfLeftOutTest {

using UrdfTest::RobotScene;

std::string massive(const std::string& name, const std::string& collisions) {
    return UrdfTest::link(name, "<inertial><mass value=\"1\"/><inertia ixx=\"0.01\" ixy=\"0\" ixz=\"0\" iyy=\"0.01\" "
                                "iyz=\"0\" izz=\"0.01\"/></inertial>" + collisions);
}

std::string collision(const std::string& geometry, const std::string& xyz = "0 0 0") {
    return "<collision><origin xyz=\"" + xyz + "\"/><geometry>" + geometry + "</geometry></collision>";
}

// The warnings that name what is left out, with the files named without
// their temporary directory.
std::string warningsOf(const RobotScene& scene) {
    std::string log = scene.log.text();
    const std::string directory = scene.files.root.string() + "/";
    for (auto at = log.find(directory); at != std::string::npos; at = log.find(directory)) log.erase(at, directory.size());
    std::string warnings;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("left out") != std::string::npos) warnings += line + "\n";
    }
    return warnings;
}

TEST(UrdfLeftOut, OneWarningPerRobotNamesEachElementTheImportDoesNotRead) {
    const std::string box = "<box size=\"0.1 0.1 0.3\"/>";
    const std::string foot = "<sphere radius=\"0.03\"/>";
    const std::string limit = "<limit lower=\"-1\" upper=\"1\" effort=\"5\" velocity=\"1\"/>";
    const std::string urdf = UrdfTest::robot(
        massive("body", collision(box)) + massive("thigh", collision(box) + collision(foot, "0 0 -0.15")) +
        massive("shank", collision(box) + collision(foot, "0 0 -0.15") + collision(foot, "0 0 0.15")) +
        massive("bare", "") + massive("finger", collision(foot)) +
        "<joint name=\"hip\" type=\"revolute\"><parent link=\"body\"/><child link=\"thigh\"/><axis xyz=\"0 1 0\"/>" +
        limit + "<dynamics damping=\"0\" friction=\"0\"/></joint>\n"
        "<joint name=\"knee\" type=\"revolute\"><parent link=\"thigh\"/><child link=\"shank\"/><origin xyz=\"0 0 "
        "-0.3\"/><axis xyz=\"0 1 0\"/>" + limit + "<dynamics damping=\"0.5\" friction=\"0.1\"/></joint>\n"
        "<joint name=\"wrist\" type=\"revolute\"><parent link=\"body\"/><child link=\"bare\"/><axis xyz=\"1 0 0\"/>" +
        limit + "</joint>\n"
        "<joint name=\"grip\" type=\"revolute\"><parent link=\"bare\"/><child link=\"finger\"/><axis xyz=\"1 0 0\"/>" +
        limit + "<mimic joint=\"wrist\" multiplier=\"-2\" offset=\"0.1\"/></joint>\n");
    RobotScene scene(urdf, "Scene is Robot\n");
    ASSERT_TRUE(scene.result.errors().empty()) << scene.printed;
    EXPECT_EQ(warningsOf(scene),
              "[warning] scene.korvo:1:8 Imported file \"robot.urdf\": what the import does not read is left out: "
              "link shank: 2 collision elements after its first (3 in all); link thigh: 1 collision element after "
              "its first (2 in all); joint grip: <mimic> of joint wrist, multiplier -2, offset 0.1; joint knee: "
              "<dynamics> damping 0.5, friction 0.1\n");

    RobotScene plain(UrdfTest::sixAxisArm(), "Scene is Robot\n");
    ASSERT_TRUE(plain.result.errors().empty()) << plain.printed;
    EXPECT_EQ(warningsOf(plain), "");
}

// A wheel spinning at 2 rad/s on a continuous joint whose URDF gives it
// damping 0.5 N m s/rad and friction 0.2 N m, given to it in model text:
// I dw/dt = -c w - f, so w(t) = (w0 + f/c) exp(-c t / I) - f/c.
TEST(UrdfLeftOut, DampingAndFrictionGivenInModelTextSlowTheImportedJointAsTheirClosedFormSays) {
    const std::string urdf = UrdfTest::robot(
        massive("mount", "") +
        UrdfTest::link("wheel", "<inertial><mass value=\"1\"/><inertia ixx=\"1\" ixy=\"0\" ixz=\"0\" iyy=\"1\" "
                                "iyz=\"0\" izz=\"1\"/></inertial>") +
        "<joint name=\"axle\" type=\"continuous\"><parent link=\"mount\"/><child link=\"wheel\"/><axis xyz=\"0 0 "
        "1\"/><dynamics damping=\"0.5\" friction=\"0.2\"/></joint>\n");
    RobotScene scene(urdf,
                     "Scene is Robot:\n"
                     "    kinematically_controlled: [mount]\n"
                     "    wheel.kinematics.angular_velocity: Math.Vec3.fromXYZ(0, 0, 2)\n"
                     "    axle.mate.friction becomes Physics.Interactions.Friction.ConstantLimitFriction\n"
                     "    axle.mate.friction.limit: 0.2\n"
                     "    axle_damping is Physics3D.Interactions.TorsionSpring:\n"
                     "        charges: axle.mate.charges\n"
                     "        deformation.stiffness: 1e-9\n"
                     "        damping becomes Physics.Interactions.Damping.MechanicalDamping\n"
                     "        damping.damping: 0.5\n");
    ASSERT_TRUE(scene.result.errors().empty()) << scene.printed;
    scene.run(1.0);
    const double c = 0.5, f = 0.2, w0 = 2.0;
    const double expected = (w0 + f / c) * std::exp(-c * 1.0) - f / c;
    EXPECT_NEAR(scene.body("Scene.wheel")->getAngularVelocity()[2], expected, 0.01);
}

}  // namespace UrdfLeftOutTest
