// Robots made of STL and COLLADA meshes touch the world: an arm of mesh links
// lies on the floor where MuJoCo rests it, a COLLADA part in centimetres with
// y up stands as tall as its STL twin does in MuJoCo, and a gripper with STL
// jaws squeezes a box and lifts it.

#include <gtest/gtest.h>

#include <string>

#include "UrdfFixtures.h"
#include "UrdfMeshRobots.h"
#include "zan/Constraint1DOF.h"
#include "zan/TargetSpeedController.h"
#include "zanSDK/Assembly.h"

namespace UrdfMeshTest {

using UrdfTest::RobotScene;

using UrdfTest::onTheFloor;

double height(const RobotScene& scene, const std::string& link) {
    const zan::RigidBody* body = scene.body("Scene." + link);
    EXPECT_NE(body, nullptr) << link;
    return body ? body->getPosition()[2] : 0;
}

// Where MuJoCo 2.2.2 rests the same robots, their meshes as convex hulls,
// on a plane at z = 0, after 2 s at its default step of 2 ms (measured by
// bench/RobotContactBench where MuJoCo is installed): the height of each
// link's frame.
constexpr double mujocoFlatArm[] = {0.0199, 0.0199, 0.0199};
constexpr double mujocoPart = 0.1498;

TEST(UrdfMesh, AnArmOfStlLinksLiesOnTheFloorWhereMujocoRestsIt) {
    RobotScene scene(UrdfTest::flatArm(true), onTheFloor("base", UrdfTest::flatArmStart),
                     UrdfTest::flatArmMeshes());
    ASSERT_TRUE(scene.result.errors().empty()) << scene.printed;
    scene.run(2.0);
    for (int i = 0; i < 3; ++i) {
        const char* link = UrdfTest::flatArmLinks[i].name;
        EXPECT_NEAR(height(scene, link), mujocoFlatArm[i], 0.005) << link;
    }
}

TEST(UrdfMesh, AColladaPartInCentimetresWithYUpStandsWhereMujocoStandsItsStlTwin) {
    for (const auto& [file, text] : UrdfTest::MeshFiles{{"part.dae", UrdfTest::partCollada()},
                                                        {"part.STL", UrdfTest::partStl()}}) {
        RobotScene scene(UrdfTest::standingPart(file), onTheFloor("part", UrdfTest::partStart), {{file, text}});
        ASSERT_TRUE(scene.result.errors().empty()) << file << scene.printed;
        scene.run(2.0);
        EXPECT_NEAR(height(scene, "part"), mujocoPart, 0.005) << file;
    }
}

// The jaws close on a box on the floor at 0.2 rad/s, with the
// URDF's effort of 5 N m, and the palm rises on a slider at 0.1 m/s.
TEST(UrdfMesh, AGripperWithStlJawsSqueezesABoxAndLiftsIt) {
    const std::string model = onTheFloor(
        "palm", 0.17,
        "    box is Physics3D.Bodies.RigidBody:\n"
        "        kinematics.local_transform.position: Math.Vec3.fromXYZ(0, 0, 0.025)\n"
        "        inertia.mass: 0.2\n"
        "        shape is Physics3D.Charges.Box:\n"
        "            size: Math.Vec3.fromXYZ(0.05, 0.11, 0.05)\n"
        "    lift is Physics3D.Interactions.Prismatic:\n"
        "        charges: [palm.start]\n"
        "    raise is Physics3D.Interactions.LinearVelocityMotor:\n"
        "        charges: [palm.start]\n"
        "    left becomes Robotics.Joints.VelocityHingeJoint\n"
        "    left.actuator.desired_speed: -0.2\n"
        "    left.actuator.min_effort: -5.0\n"
        "    left.actuator.max_effort: 5.0\n"
        "    right becomes Robotics.Joints.VelocityHingeJoint\n"
        "    right.actuator.desired_speed: 0.2\n"
        "    right.actuator.min_effort: -5.0\n"
        "    right.actuator.max_effort: 5.0\n");
    RobotScene scene(UrdfTest::gripper(), model, UrdfTest::gripperMeshes());
    ASSERT_TRUE(scene.result.errors().empty()) << scene.printed;
    scene.run(1.5);
    const double resting = height(scene, "box");
    EXPECT_NEAR(resting, 0.025, 0.003);
    auto* raise = dynamic_cast<zan::Constraint1DOF*>(scene.result.assembly()->getConstraint("Scene.lift"));
    ASSERT_NE(raise, nullptr);
    raise->getMotor1D()->setSpeed(0.1);
    scene.run(1.0);
    // Held, it rose with the palm; dropped or pushed through, it would lie
    // on the floor.
    EXPECT_NEAR(height(scene, "box") - resting, 0.1, 0.01);
    EXPECT_NEAR(height(scene, "palm") - height(scene, "box"), 0.17 - 0.025, 0.02);
}

}  // namespace UrdfMeshTest
