// Where an imported robot starts and what holds it: the root link at the
// model's origin, every other link where its chain of joint origins puts it,
// and a link named "world" as the world itself.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "UrdfFixtures.h"
#include "zan/MergedBody.h"
#include "zanSDK/Assembly.h"

namespace {

using UrdfTest::RobotScene;

// A link of the given mass whose centre of mass lies at `cm`, with a box
// collision there.
std::string linkWithMass(const std::string& name, double mass, const std::string& cm = "0 0 0") {
    return UrdfTest::boxLink(name, mass, "0.1 0.1 0.1", cm);
}

// A link of that mass without a shape, its centre of mass at z.
std::string inertialOnly(const std::string& mass, const std::string& z) {
    return "<inertial><origin xyz=\"0 0 " + z + "\"/><mass value=\"" + mass +
           "\"/><inertia ixx=\"0.001\" ixy=\"0\" ixz=\"0\" iyy=\"0.001\" iyz=\"0\" izz=\"0.001\"/></inertial>";
}

void expectAt(const zan::RigidBody* body, const zan::AffineMatrix4x4& pose) {
    ASSERT_NE(body, nullptr);
    const zan::AffineMatrix4x4 at = body->getTransform();
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 3; ++column) {
            EXPECT_NEAR(at(row, column), pose(row, column), 1e-12) << body->getName().str() << " " << row << column;
        }
    }
}

// The root sorts last by name, so the first joint in name order is not one
// of its own; a joint the model makes its own comes first among its members.
std::string threeLinks() {
    const std::string limit = "lower=\"-1\" upper=\"1\" effort=\"10\" velocity=\"1\"";
    return UrdfTest::robot(linkWithMass("zroot", 1) + linkWithMass("link1", 1) + linkWithMass("link2", 1) +
                           UrdfTest::joint("a", "revolute", "zroot", "link1", "1 0 0", "0 0 1", limit, "0.3 0 0") +
                           UrdfTest::joint("b", "revolute", "link1", "link2", "0 0 -0.2", "0 1 0", limit));
}

struct PlacementCase {
    const char* name;
    std::string model;
    zan::AffineMatrix4x4 root;  // where the root link starts
};

const PlacementCase placementCases[] = {
    {"AsImported", "Scene is Robot\n", zan::AffineMatrix4x4()},
    {"WithAJointOfTheModel",
     "Scene is Robot:\n    b becomes Robotics.Joints.VelocityHingeJoint\n    b.actuator.desired_speed: 1\n",
     zan::AffineMatrix4x4()},
    {"MovedByTheModel", "Scene is Robot:\n    zroot.kinematics.local_transform.position: Math.Vec3.fromXYZ(0, 0, 2)\n",
     zan::AffineMatrix4x4::translate(zan::Vec3(0, 0, 2))},
    {"TurnedByTheModel",
     "Scene is Robot:\n    zroot.kinematics.local_transform.rotation: Math.Quat.angleAxis(0.5, "
     "Math.Vec3.fromXYZ(0, 0, 1))\n",
     zan::AffineMatrix4x4::rotate(zan::Quat(0.5, zan::Vec3(0, 0, 1)))},
};

class UrdfPlacement : public testing::TestWithParam<PlacementCase> {};

TEST_P(UrdfPlacement, TheRootLinkStartsWhereTheModelPutsTheRobotAndTheOthersWhereTheirJointsPutThem) {
    const PlacementCase& c = GetParam();
    RobotScene scene(threeLinks(), c.model);
    ASSERT_TRUE(scene.result.errors().empty()) << scene.printed;
    const zan::AffineMatrix4x4 link1 =
        zan::AffineMatrix4x4(zan::Quat(0.3, zan::Vec3(1, 0, 0)), zan::Vec3(1, 0, 0));
    const zan::AffineMatrix4x4 link2 = zan::AffineMatrix4x4::translate(zan::Vec3(0, 0, -0.2)) * link1;
    expectAt(scene.body("Scene.zroot"), c.root);
    expectAt(scene.body("Scene.link1"), link1 * c.root);
    expectAt(scene.body("Scene.link2"), link2 * c.root);
}

INSTANTIATE_TEST_SUITE_P(Models, UrdfPlacement, testing::ValuesIn(placementCases),
                         [](const testing::TestParamInfo<PlacementCase>& info) { return info.param.name; });

// An arm of 2 kg with its centre of mass 0.4 m below a hinge about y, held
// by the world: on a base bolted to it, or by the hinge itself.
struct WorldCase {
    const char* name;
    std::string links;   // besides the world and the arm
    std::string joints;
    std::string model;   // members of the robot's model
    zan::Vec3 hinge;     // where the arm's frame starts and stays
};

const std::string arm =
    "  <link name=\"arm\">\n    <inertial><origin xyz=\"0 0 -0.4\"/><mass value=\"2\"/>"
    "<inertia ixx=\"0.02\" ixy=\"0\" ixz=\"0\" iyy=\"0.02\" iyz=\"0\" izz=\"0.001\"/></inertial>\n  </link>\n";

const WorldCase worldCases[] = {
    {"OnABaseBoltedToIt", linkWithMass("base", 5),
     UrdfTest::joint("bolt", "fixed", "world", "base", "0 0 1", "") +
         UrdfTest::joint("swing", "continuous", "base", "arm", "0 0 -0.1", "0 1 0"),
     "", zan::Vec3(0, 0, 0.9)},
    // The world below the base: the base stands where the world puts it.
    {"OnABaseItIsTheChildOf", linkWithMass("base", 5),
     UrdfTest::joint("bolt", "fixed", "base", "world", "0 0 -1", "") +
         UrdfTest::joint("swing", "continuous", "base", "arm", "0 0 -0.1", "0 1 0"),
     "", zan::Vec3(0, 0, 0.9)},
    {"HingedToItWhereTheModelPutsTheRobot", "",
     UrdfTest::joint("swing", "continuous", "world", "arm", "0 0 1", "0 1 0"),
     "    local_transform.position: Math.Vec3.fromXYZ(1, 0, 0)\n", zan::Vec3(1, 0, 1)},
};

class UrdfWorld : public testing::TestWithParam<WorldCase> {};

TEST_P(UrdfWorld, AWorldLinkHoldsTheRobotAndItsArmSwingsAsACompoundPendulum) {
    const WorldCase& c = GetParam();
    RobotScene scene(UrdfTest::robot("  <link name=\"world\"/>\n" + c.links + arm + c.joints),
                     "Scene is Robot:\n    swing.mate.initial_angle: 0.1\n" + c.model);
    ASSERT_TRUE(scene.result.errors().empty()) << scene.printed;
    EXPECT_EQ(scene.body("Scene.world"), nullptr);
    const double period = UrdfTest::swingPeriod(scene, "Scene.swing.mate", 5.0, [&](int step) {
        for (const char* held : {"Scene.base", "Scene.arm"}) {
            if (const zan::RigidBody* body = scene.body(held)) {
                const zan::Vec3 at = body->getPosition();
                const zan::Vec3 expected = std::string(held) == "Scene.arm" ? c.hinge : c.hinge + zan::Vec3(0, 0, 0.1);
                // The joints hold to what ODE's error reduction leaves: well
                // under a millimetre.
                ASSERT_NEAR((at - expected).length(), 0.0, 1e-4) << held << " " << step;
            }
        }
    });
    // T = 2 pi sqrt(I / (m g d)) about the hinge, I = 0.02 + 2 * 0.4^2,
    // lengthened by 1 + theta^2 / 16 at 0.1 rad.
    const double expected = 2 * M_PI * std::sqrt((0.02 + 2 * 0.16) / (2 * 9.80665 * 0.4)) * (1 + 0.01 / 16);
    EXPECT_NEAR(period, expected, 0.01 * expected);
}

INSTANTIATE_TEST_SUITE_P(Holds, UrdfWorld, testing::ValuesIn(worldCases),
                         [](const testing::TestParamInfo<WorldCase>& info) { return info.param.name; });

// A finger of 0.1 kg on a joint that is not imported, below an arm hinged
// to a base bolted to the world, with a tip hinged to the finger.
std::string fingerOnA(const std::string& kind) {
    const std::string limit =
        kind == "prismatic" ? "<limit lower=\"0\" upper=\"0.05\" effort=\"10\" velocity=\"1\"/>" : "";
    return UrdfTest::robot(
        "  <link name=\"world\"/>\n" + linkWithMass("base", 5) + UrdfTest::link("arm", inertialOnly("1", "-0.2")) +
        UrdfTest::link("finger", inertialOnly("0.1", "-0.02")) + UrdfTest::link("tip", inertialOnly("0.05", "-0.02")) +
        UrdfTest::joint("bolt", "fixed", "world", "base", "0 0 1", "") +
        UrdfTest::joint("swing", "continuous", "base", "arm", "0 0 -0.1", "0 1 0") +
        "  <joint name=\"slide\" type=\"" + kind + "\"><parent link=\"arm\"/><child link=\"finger\"/>"
        "<origin xyz=\"0.1 0 -0.3\" rpy=\"0 0 0.5\"/><axis xyz=\"0 0 1\"/>" + limit + "</joint>\n" +
        UrdfTest::joint("knuckle", "continuous", "finger", "tip", "0 0 -0.05", "1 0 0"));
}

class UrdfSkippedJoint : public testing::TestWithParam<const char*> {};

TEST_P(UrdfSkippedJoint, ItsChildStartsWhereTheTurnedChainPutsItAndFallsFreely) {
    RobotScene scene(fingerOnA(GetParam()), "Scene is Robot:\n    swing.mate.initial_angle: 0.3\n"
                                            "    knuckle.mate.initial_angle: 0.2\n");
    ASSERT_TRUE(scene.result.errors().empty()) << scene.printed;
    const zan::AffineMatrix4x4 arm = zan::AffineMatrix4x4::rotate(zan::Quat(0.3, zan::Vec3(0, 1, 0))) *
                                     zan::AffineMatrix4x4::translate(zan::Vec3(0, 0, 0.9));
    const zan::AffineMatrix4x4 finger =
        zan::AffineMatrix4x4(zan::Quat(0.5, zan::Vec3(0, 0, 1)), zan::Vec3(0.1, 0, -0.3)) * arm;
    const zan::AffineMatrix4x4 tip = zan::AffineMatrix4x4::rotate(zan::Quat(0.2, zan::Vec3(1, 0, 0))) *
                                     zan::AffineMatrix4x4::translate(zan::Vec3(0, 0, -0.05)) * finger;
    expectAt(scene.body("Scene.arm"), arm);
    expectAt(scene.body("Scene.finger"), finger);
    expectAt(scene.body("Scene.tip"), tip);
    // Let go at rest, the finger and its tip fall as one, held by nothing.
    const int steps = 30;
    scene.run(steps / 60.0);
    const double fallen = 9.80665 * steps * (steps + 1) / 2 / 3600;
    EXPECT_NEAR(scene.body("Scene.finger")->getPosition().z(), finger.getTranslate().z() - fallen, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Kinds, UrdfSkippedJoint, testing::Values("prismatic", "planar", "floating"));

}  // namespace
