// Robots imported from URDF files into a model, loaded with load_korvo_file
// and run in the engine: an arm stands and holds under its motors, its
// motors turn their joints at their speeds, the falling arm lies on a
// joint's limit, a rover drives on its wheels, a pendulum swings with its
// tool frames locked on, and a mesh under package:// or beside the file is
// found and stands on the ground.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "UrdfFixtures.h"
#include "korvo.runtime/Object.h"
#include "zanSDK/Assembly.h"

namespace {

using UrdfTest::RobotScene;

const char* const ground =
    "Ground is Physics3D.Bodies.RigidBody:\n"
    "    kinematics.local_transform.position: Math.Vec3.fromXYZ(0, 0, -0.1)\n"
    "    shape is Physics3D.Charges.Box:\n"
    "        size: Math.Vec3.fromXYZ(8, 8, 0.2)\n";

// The arm on the ground with every joint driven by a velocity motor, one
// that holds its joint where it stands while its speed is zero.
std::string armScene(const std::vector<double>& speeds) {
    std::string text = std::string(ground) +
                       "Scene is Robot:\n"
                       "    ground is Ground\n"
                       "    kinematically_controlled: [ground]\n"
                       "    base_link.kinematics.local_transform.position: Math.Vec3.fromXYZ(0, 0, 0.05)\n";
    for (std::size_t i = 0; i < speeds.size(); ++i) {
        const std::string joint = "joint" + std::to_string(i + 1);
        text += "    " + joint + " becomes Robotics.Joints.VelocityHingeJoint\n    " + joint +
                ".actuator.desired_speed: " + std::to_string(speeds[i]) + "\n    " + joint +
                ".actuator.zero_speed_as_spring: true\n";
    }
    return text;
}

double height(const zan::RigidBody* body) {
    return body->getPosition()[2];
}

TEST(UrdfRobot, TheArmStandsOnItsBaseWithItsMotorsHolding) {
    RobotScene scene(UrdfTest::sixAxisArm(), armScene({0, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(scene.result.errors().empty()) << scene.printed;
    const double reach = height(scene.body("Scene.tool0"));
    scene.run(2.0);
    EXPECT_NEAR(height(scene.body("Scene.base_link")), 0.05, 0.005);
    for (int i = 1; i <= 6; ++i) {
        const std::string joint = "Scene.joint" + std::to_string(i) + ".mate";
        ASSERT_NE(scene.joint(joint), nullptr) << joint;
        // The holding springs give a little under the links' weight, how
        // much the iterative solver's order of contacts decides (about 0.01).
        EXPECT_NEAR(scene.joint(joint)->getAngle(), 0.0, 0.015) << joint;
    }
    EXPECT_NEAR(height(scene.body("Scene.tool0")), reach, 0.02);
}

TEST(UrdfRobot, EveryMotorTurnsItsJointAtItsSpeedWhileTheArmStandsUnderGravity) {
    const std::vector<double> speeds = {0.3, -0.2, 0.25, 0.5, -0.4, 0.6};
    RobotScene scene(UrdfTest::sixAxisArm(), armScene(speeds));
    ASSERT_TRUE(scene.result.errors().empty()) << scene.printed;
    scene.run(1.0);
    for (std::size_t i = 0; i < speeds.size(); ++i) {
        const std::string joint = "Scene.joint" + std::to_string(i + 1) + ".mate";
        EXPECT_NEAR(scene.joint(joint)->getAngle(), speeds[i] * 1.0, 1e-3) << joint;
    }
    EXPECT_NEAR(height(scene.body("Scene.base_link")), 0.05, 0.005);
}

TEST(UrdfRobot, WithoutMotorsTheArmFallsUntilALimitStopsIt) {
    // The reaching links fall about joint2 and joint3; joint2 may turn 0.5
    // either way, joint3 2.
    RobotScene scene(UrdfTest::sixAxisArm(), armScene({}));
    ASSERT_TRUE(scene.result.errors().empty()) << scene.printed;
    const zan::Constraint1DOF* joint2 = scene.joint("Scene.joint2.mate");
    scene.run(1.5);
    EXPECT_GT(std::abs(scene.joint("Scene.joint3.mate")->getAngle()), 0.5);
    for (int i = 0; i < 30; ++i) {
        scene.run(1.0 / 60.0);
        EXPECT_NEAR(std::abs(joint2->getAngle()), 0.51, 0.02);
    }
}

TEST(UrdfRobot, TheRoverDrivesOnItsContinuousWheels) {
    std::string text = std::string(ground) +
                       "Scene is Robot:\n"
                       "    ground is Ground\n"
                       "    kinematically_controlled: [ground]\n"
                       "    chassis.kinematics.local_transform.position: Math.Vec3.fromXYZ(0, 0, 0.1)\n";
    for (const char* wheel : {"front_left", "front_right", "rear_left", "rear_right"}) {
        const std::string axle = std::string(wheel) + "_axle";
        text += "    " + axle + " becomes Robotics.Joints.VelocityHingeJoint\n    " + axle +
                ".actuator.desired_speed: 2.0\n";
    }
    RobotScene scene(UrdfTest::mobileBase(), text);
    ASSERT_TRUE(scene.result.errors().empty()) << scene.printed;
    scene.run(1.0);
    const zan::Vec3 start = scene.body("Scene.chassis")->getPosition();
    scene.run(1.0);
    const zan::Vec3 end = scene.body("Scene.chassis")->getPosition();
    // Rolling: the wheel's speed times its radius, 0.2 m/s.
    EXPECT_NEAR(std::abs(end[0] - start[0]), 0.2, 0.02);
    EXPECT_NEAR(end[1] - start[1], 0.0, 0.01);
    EXPECT_NEAR(end[2], 0.1, 0.01);
}

TEST(UrdfRobot, ThePendulumSwingsAtItsPeriodWithItsToolFramesLockedOn) {
    RobotScene scene(UrdfTest::pendulumWithTools(),
                     "Scene is Robot:\n"
                     "    kinematically_controlled: [mount]\n"
                     "    swing.mate.initial_angle: 0.1\n");
    ASSERT_TRUE(scene.result.errors().empty()) << scene.printed;
    ASSERT_EQ(scene.result.assembly()->getMergedBodies().size(), 1u);
    // The camera is turned a quarter about z against the tool frame: its x
    // axis is the tool's y axis.
    const zan::AffineMatrix4x4 tool = scene.body("Scene.tool0")->getFrame()->getMatrix();
    const zan::AffineMatrix4x4 camera = scene.body("Scene.camera")->getFrame()->getMatrix();
    for (int column = 0; column < 3; ++column) {
        EXPECT_NEAR(camera(0, column), tool(1, column), 1e-6) << column;
    }
    const double period = UrdfTest::swingPeriod(scene, "Scene.swing.mate", 5.0, [&](int step) {
        // The tool frames stay where the rod carries them.
        const zan::Vec3 rod = scene.body("Scene.rod")->getPosition();
        const zan::Vec3 tool = scene.body("Scene.tool0")->getPosition();
        const zan::Vec3 camera = scene.body("Scene.camera")->getPosition();
        ASSERT_NEAR((tool - rod).length(), 1.0, 1e-3) << step;
        ASSERT_NEAR((camera - rod).length(), 1.1, 1e-3) << step;
    });
    // A rod of 2 kg with its centre 0.5 m below the axis: T = 2 pi sqrt(I / (m g d))
    // with I = 0.001 + 2 * 0.5^2, lengthened by 1 + theta^2 / 16 at 0.1 rad.
    EXPECT_NEAR(period, 2 * M_PI * std::sqrt(0.501 / (2 * 9.80665 * 0.5)) * (1 + 0.01 / 16), 0.01);
}

// A cube of edge 0.2 about its origin.
const char* const cubeObj =
    "v -0.1 -0.1 -0.1\nv 0.1 -0.1 -0.1\nv 0.1 0.1 -0.1\nv -0.1 0.1 -0.1\n"
    "v -0.1 -0.1 0.1\nv 0.1 -0.1 0.1\nv 0.1 0.1 0.1\nv -0.1 0.1 0.1\n"
    "f 1 3 2\nf 1 4 3\nf 5 6 7\nf 5 7 8\nf 1 2 6\nf 1 6 5\n"
    "f 2 3 7\nf 2 7 6\nf 3 4 8\nf 3 8 7\nf 4 1 5\nf 4 5 8\n";

// A block whose collision is the mesh of that file name, on the ground.
std::string blockOfMesh(const std::string& filename) {
    return "<robot name=\"block\">\n"
           "  <link name=\"block\">\n    <inertial><mass value=\"1\"/>"
           "<inertia ixx=\"0.007\" ixy=\"0\" ixz=\"0\" iyy=\"0.007\" iyz=\"0\" izz=\"0.007\"/></inertial>\n"
           "    <collision><geometry><mesh filename=\"" +
           filename + "\"/></geometry></collision>\n  </link>\n</robot>\n";
}

const std::string blockOnTheGround = std::string(ground) +
                                     "Scene is Robot:\n"
                                     "    ground is Ground\n"
                                     "    kinematically_controlled: [ground]\n"
                                     "    block.kinematics.local_transform.position: Math.Vec3.fromXYZ(0, 0, 0.3)\n";

TEST(UrdfRobot, AMeshUnderAPackageIsFoundAndRestsOnTheGround) {
    KorvoTest::TempTree packages;
    packages.write("arm/meshes/cube.obj", cubeObj);
    RobotScene scene(blockOfMesh("package://arm/meshes/cube.obj"), blockOnTheGround +
                                                                       "    arm_package is Urdf.PackagePath:\n"
                                                                       "        name: \"arm\"\n"
                                                                       "        path: \"" +
                                                                       (packages / "arm").string() + "\"\n");
    ASSERT_TRUE(scene.result.errors().empty()) << scene.printed;
    EXPECT_EQ(scene.result.korvo_object()->getString("block.contact_geometry.path"),
              (packages / "arm").string() + "/meshes/cube.obj");
    scene.run(1.5);
    EXPECT_NEAR(height(scene.body("Scene.block")), 0.1, 0.01);
}

TEST(UrdfRobot, AMeshNamedRelativeToTheFileIsFoundThereAndRestsOnTheGround) {
    RobotScene scene(blockOfMesh("meshes/../meshes/cube.obj"), blockOnTheGround, {{"meshes/cube.obj", cubeObj}});
    ASSERT_TRUE(scene.result.errors().empty()) << scene.printed;
    EXPECT_EQ(scene.result.korvo_object()->getString("block.contact_geometry.path"),
              (scene.files / "meshes/cube.obj").string());
    scene.run(1.5);
    EXPECT_NEAR(height(scene.body("Scene.block")), 0.1, 0.01);
}

// The README's first URDF example, the model after its import line, with
// the robot imported as Robot.
std::string readmeExample() {
    std::ifstream file(std::string(KORVO_SOURCE_DIR) + "/README.md");
    std::string line;
    while (std::getline(file, line) && line != "## Importing URDF robots") {
    }
    while (std::getline(file, line) && line.rfind("    import ", 0) != 0) {
    }
    std::string model;
    while (std::getline(file, line) && line.rfind("    ", 0) == 0) {
        model += line.substr(4) + "\n";
    }
    const std::string scene = "Scene is Arm:";
    const auto at = model.find(scene);
    return at == std::string::npos ? model : model.replace(at, scene.size(), "Scene is Robot:");
}

// Re-typed into a velocity motor as the README shows, joint1 keeps the
// URDF's effort of 150 N m: without gravity, its link made to weigh 1000
// kg m^2 about the joint reaches 0.15 rad/s in a second, not the motor's
// 0.5 rad/s at once.
TEST(UrdfRobot, AJointReTypedAsTheReadmeShowsKeepsItsUrdfEffort) {
    const std::string model = readmeExample() +
                              "    kinematically_controlled: [base_link]\n"
                              "    link1.inertia.tensor.e22: 1000.0\n";
    ASSERT_THAT(model, testing::HasSubstr("joint1 becomes Robotics.Joints.VelocityHingeJoint"));
    RobotScene scene(UrdfTest::sixAxisArm(), model);
    ASSERT_TRUE(scene.result.errors().empty()) << scene.printed;
    scene.simulation->setUniformGravity(zan::Vec3(0, 0, 0));
    scene.run(1.0);
    EXPECT_NEAR(scene.joint("Scene.joint1.mate")->getCurrentSpeed(), 0.15, 0.005);
}

TEST(UrdfRobot, AUrdfFileByItselfBecomesModelTextThatLoads) {
    KorvoTest::TempTree files;
    const auto urdf = files.write("pendulum.urdf", UrdfTest::pendulumWithTools());
    const std::string text =
        KorvoZan::parseWithPlugin(std::make_shared<Korvo::Plugins::Urdf::UrdfPlugin>(), urdf.string());
    ASSERT_THAT(text, testing::StartsWith("pendulum is Robotics.Robots.Robot:\n"));
    KorvoTest::LogCapture log;
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    auto result = KorvoZan::load_korvo_string(simulation.get(),
                                              text + "Scene is pendulum:\n"
                                                     "    kinematically_controlled: [mount]\n"
                                                     "    swing.mate.initial_angle: 0.1\n",
                                              UrdfTest::bundles);
    ASSERT_TRUE(result.errors().empty());
    simulation->add(result.assembly());
    auto* swing = dynamic_cast<zan::Constraint1DOF*>(result.assembly()->getConstraint("Scene.swing.mate"));
    ASSERT_NE(swing, nullptr);
    for (int step = 0; step < 40; ++step) {
        simulation->stepForward();
    }
    // A little more than half a period on, the rod has swung to the other side.
    EXPECT_LT(swing->getAngle(), -0.05);
}

}  // namespace
