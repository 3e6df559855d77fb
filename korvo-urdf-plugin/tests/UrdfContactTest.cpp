// Robots at rest stay at rest: two links that overlap in the robot's zero
// pose are not thrown apart; a passive quadruped whose URDF gives its links
// no inertia to speak of, dropped on the floor, settles; one standing on
// joints held by springs at zero speed stands as still as on velocity
// motors.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "UrdfFixtures.h"
#include "UrdfMeshRobots.h"
#include "zanSDK/Assembly.h"

namespace UrdfContactTest {

using UrdfTest::RobotScene;

// A bar 0.3 m long hanging from its hinge about y at x.
std::string hangingBar(const std::string& name, const std::string& x) {
    return UrdfTest::link(name,
                          "<inertial><origin xyz=\"0 0 -0.15\"/><mass value=\"1\"/><inertia ixx=\"0.0077\" ixy=\"0\" "
                          "ixz=\"0\" iyy=\"0.0077\" iyz=\"0\" izz=\"0.0004\"/></inertial><collision><origin "
                          "xyz=\"0 0 -0.15\"/><geometry><box size=\"0.05 0.05 0.3\"/></geometry></collision>") +
           UrdfTest::joint("hang_" + name, "revolute", "base", name, x + " 0 0", "0 1 0",
                           "lower=\"-3\" upper=\"3\" effort=\"5\" velocity=\"1\"");
}

// Two bars 5 cm wide on hinges 42 mm apart, bolted to the world by their
// base: side by side, they overlap by 8 mm, and no joint joins them.
TEST(UrdfContact, LinksThatOverlapInTheZeroPoseStayAtRest) {
    const std::string urdf = UrdfTest::robot(
        "  <link name=\"world\"/>\n  <joint name=\"bolt\" type=\"fixed\"><parent link=\"world\"/><child "
        "link=\"base\"/><origin xyz=\"0 0 1\"/></joint>\n" +
        UrdfTest::link("base", "<inertial><mass value=\"5\"/><inertia ixx=\"0.1\" ixy=\"0\" ixz=\"0\" iyy=\"0.1\" "
                               "iyz=\"0\" izz=\"0.1\"/></inertial>") +
        hangingBar("left", "-0.021") + hangingBar("right", "0.021"));
    RobotScene scene(urdf, "Scene is Robot\n");
    ASSERT_TRUE(scene.result.errors().empty()) << scene.printed;
    double turned = 0;
    for (int i = 0; i < 60; ++i) {
        scene.run(1.0 / 60);
        for (const char* joint : {"Scene.hang_left.mate", "Scene.hang_right.mate"})
            turned = std::max(turned, std::abs(scene.joint(joint)->getAngle()));
    }
    EXPECT_LT(turned, 1e-4);
    EXPECT_LT(scene.body("Scene.left")->getVelocity().length(), 1e-4);
}

// A body of 5 kg on four legs of two links each (thighs of 0.5 kg, shanks of
// 0.3 kg, 0.2 m long) on hinges about y; the links' collision shapes are
// boxes, or the same boxes as STL files; their tensors are the given share
// of a solid box's.
struct Quadruped {
    std::string urdf;
    UrdfTest::MeshFiles meshes;
    std::vector<std::string> joints;
    std::vector<std::string> links;
};

Quadruped quadruped(double tensorShare, bool stl) {
    Quadruped dog;
    auto link = [&](const std::string& name, double mass, double x, double y, double z, double centre) {
        const std::string size = std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z);
        const std::string geometry = stl ? "<mesh filename=\"" + name + ".stl\"/>" : "<box size=\"" + size + "\"/>";
        if (stl) dog.meshes.push_back({name + ".stl", zanTest::binaryStl(zanTest::boxTriangles(x, y, z))});
        const double share = tensorShare * mass / 12;
        char inertia[200];
        std::snprintf(inertia, sizeof inertia, "<inertia ixx=\"%.17g\" ixy=\"0\" ixz=\"0\" iyy=\"%.17g\" iyz=\"0\" izz=\"%.17g\"/>",
                      share * (y * y + z * z), share * (x * x + z * z), share * (x * x + y * y));
        dog.links.push_back(name);
        return "<link name=\"" + name + "\"><inertial><origin xyz=\"0 0 " + std::to_string(centre) +
               "\"/><mass value=\"" + std::to_string(mass) + "\"/>" + inertia +
               "</inertial><collision><origin xyz=\"0 0 " + std::to_string(centre) + "\"/><geometry>" + geometry +
               "</geometry></collision></link>\n";
    };
    std::string text = link("body", 5, 0.4, 0.2, 0.1, 0);
    const std::pair<const char*, const char*> legs[] = {
        {"fl", "0.15 0.12 0"}, {"fr", "0.15 -0.12 0"}, {"rl", "-0.15 0.12 0"}, {"rr", "-0.15 -0.12 0"}};
    const std::string limit = "lower=\"-2\" upper=\"2\" effort=\"20\" velocity=\"5\"";
    for (const auto& [leg, at] : legs) {
        const std::string name = leg;
        text += link(name + "_thigh", 0.5, 0.04, 0.04, 0.2, -0.1) + link(name + "_shank", 0.3, 0.03, 0.03, 0.2, -0.1);
        text += UrdfTest::joint(name + "_hip", "revolute", "body", name + "_thigh", at, "0 1 0", limit);
        text += UrdfTest::joint(name + "_knee", "revolute", name + "_thigh", name + "_shank", "0 0 -0.2", "0 1 0", limit);
        dog.joints.push_back(name + "_hip");
        dog.joints.push_back(name + "_knee");
    }
    dog.urdf = UrdfTest::robot(text);
    return dog;
}

double fastest(const RobotScene& scene, const Quadruped& dog) {
    double speed = 0;
    for (const std::string& link : dog.links) speed = std::max(speed, scene.body("Scene." + link)->getVelocity().length());
    return speed;
}

// Its weight's potential and the links' kinetic energy of motion.
double energy(const RobotScene& scene, const Quadruped& dog) {
    double e = 0;
    for (const std::string& link : dog.links) {
        const zan::RigidBody* body = scene.body("Scene." + link);
        const double m = body->getMassProperties()->getMass();
        e += m * 9.80665 * body->getPosition()[2] + 0.5 * m * body->getVelocity().length2();
    }
    return e;
}

struct LimpCase {
    const char* name;
    double tensorShare;
    bool stl;
};

class LimpQuadruped : public testing::TestWithParam<LimpCase> {};

// Dropped from 0.2 m with its joints free, it folds onto the floor: after
// 3 s it moves at less than 1 cm/s and has gained no energy since it
// landed (at 1 s).
TEST_P(LimpQuadruped, DroppedOnTheFloorSettlesWithoutGainingEnergy) {
    const Quadruped dog = quadruped(GetParam().tensorShare, GetParam().stl);
    RobotScene scene(dog.urdf, UrdfTest::onTheFloor("body", 0.6),
                     dog.meshes);
    ASSERT_TRUE(scene.result.errors().empty()) << scene.printed;
    scene.run(1.0);
    const double landed = energy(scene, dog);
    double most = landed;
    for (int i = 0; i < 120; ++i) {
        scene.run(1.0 / 60);
        most = std::max(most, energy(scene, dog));
    }
    EXPECT_LT(fastest(scene, dog), 0.01);
    EXPECT_LE(most, landed + 1e-6);
}

INSTANTIATE_TEST_SUITE_P(UrdfContact, LimpQuadruped,
                         testing::Values(LimpCase{"TinyTensorsOfBoxes", 1e-12, false},
                                         LimpCase{"ZeroTensorsOfStlBoxes", 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

class HeldQuadruped : public testing::TestWithParam<bool> {};

// Standing on bent legs (hips at 0.5 rad, knees at -1 rad) of STL boxes,
// every joint held at zero speed by its velocity motor, or by the motor's
// spring at zero speed: once it has settled (2 s), no link moves faster than
// 0.1 mm/s over the next 3 s. Its mesh feet touch the floor at up to eight
// points each, so that the robot is one island of some 150 rows.
TEST_P(HeldQuadruped, StandsStillOnItsHeldJoints) {
    const Quadruped dog = quadruped(1, true);
    std::string model = UrdfTest::onTheFloor("body", 0.4);
    for (const std::string& joint : dog.joints) {
        model += "    " + joint + " becomes Robotics.Joints.VelocityHingeJoint\n    " + joint +
                 ".actuator.min_effort: -20.0\n    " + joint + ".actuator.max_effort: 20.0\n    " + joint +
                 ".mate.initial_angle: " + (joint.find("hip") != std::string::npos ? "0.5" : "-1.0") + "\n";
        if (GetParam()) model += "    " + joint + ".actuator.zero_speed_as_spring: true\n";
    }
    RobotScene scene(dog.urdf, model, dog.meshes);
    ASSERT_TRUE(scene.result.errors().empty()) << scene.printed;
    scene.run(2.0);
    double speed = 0;
    for (int i = 0; i < 180; ++i) {
        scene.run(1.0 / 60);
        speed = std::max(speed, fastest(scene, dog));
    }
    EXPECT_LT(speed, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(UrdfContact, HeldQuadruped, testing::Bool(),
                         [](const auto& info) { return info.param ? "BySprings" : "ByVelocityMotors"; });

}  // namespace UrdfContactTest
