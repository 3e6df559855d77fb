// Robotics model text through the loading API: how joints wire their mate,
// range, actuator and outputs to the links they join (as an imported robot
// description writes them), the flexible drive, a six-axis manipulator, a
// command frame made in model text, and every type with its defaults.

#include <gtest/gtest.h>

#include <algorithm>

#include "bundles/DriveTrain/DriveTrain.h"
#include "bundles/Math/Math.h"
#include "bundles/Physics/Physics.h"
#include "bundles/Physics1D/Physics1D.h"
#include "bundles/Physics3D/Physics3D.h"
#include "bundles/Robotics/Robotics.h"
#include "bundles/tests/EveryTypeLoads.h"

namespace {

using Korvo::Core::Any;
using Korvo::Core::Object;
using KorvoBundleTest::member;
namespace P = Korvo::Physics;
namespace P3 = Korvo::Physics3D;
namespace Joints = Korvo::Robotics::Joints;
namespace Links = Korvo::Robotics::Links;
namespace Signals = Korvo::Robotics::Signals;
using Connectors = std::vector<std::shared_ptr<P3::Charges::MateConnector>>;
using Charges = std::vector<std::shared_ptr<P::Charges::Charge>>;

// A vector of derived pointers doesn't convert to a vector of base pointers, so it is copied
// element by element. The pointers still refer to the same connectors, and comparisons therefore
// test identity.
Charges asCharges(const Connectors& connectors) { return Charges(connectors.begin(), connectors.end()); }

// What an imported robot description writes for one revolute and one fixed joint.
const char* kImportedRobot =
    "Base is Robotics.Links.RigidLink:\n"
    "    end.position.z: 0.5\n"
    "Upper is Robotics.Links.RigidLink:\n"
    "    start.main_axis.x: 1.0\n"
    "    start.main_axis.z: 0.0\n"
    "    start.normal.x: 0.0\n"
    "    start.normal.y: -1.0\n"
    "    end.position.z: 0.4\n"
    "Tool is Robotics.Links.RigidLink\n"
    "Test is Robotics.Robots.Robot:\n"
    "    base is Base\n"
    "    upper is Upper\n"
    "    tool is Tool\n"
    "    shoulder.links: [base, upper]\n"
    "    shoulder is Robotics.Joints.HingeJoint\n"
    "    flange.links: [upper, tool]\n"
    "    flange is Robotics.Joints.FixedJoint\n"
    "    shoulder.range.start: -1.5\n"
    "    shoulder.range.end: 1.5\n"
    "    shoulder.actuator.min_effort: -10.0\n"
    "    shoulder.actuator.max_effort: 10.0\n";

// The order in "links" decides the wiring: the first link gives its end and the second its start.
// Mate, range and actuator must all hold that same pair, or a limit or motor would act on
// something other than the hinge.
TEST(RoboticsModels, AnImportedHingeJointsItsLinksThroughItsMateRangeAndActuator) {
    auto loaded = KorvoBundleTest::loadWithoutErrors(kImportedRobot);
    ASSERT_NE(loaded.root, nullptr);
    auto base = member<Links::RigidLink>(loaded.root, "base");
    auto upper = member<Links::RigidLink>(loaded.root, "upper");
    auto tool = member<Links::RigidLink>(loaded.root, "tool");
    auto shoulder = member<Joints::HingeJoint>(loaded.root, "shoulder");
    // Stops here if a member is missing or has another class, since the pointers are dereferenced
    // from here on.
    ASSERT_TRUE(base && upper && tool && shoulder);
    EXPECT_EQ(base->end()->position()->z(), 0.5);
    EXPECT_EQ(upper->start()->main_axis()->x(), 1.0);

    ASSERT_NE(shoulder->mate(), nullptr);
    // These are the link's own connector objects, so a joint that copied connectors with equal
    // positions would fail the comparisons below.
    const Connectors joined{base->end(), upper->start()};
    EXPECT_EQ(shoulder->mate()->charges(), joined);
    ASSERT_NE(shoulder->range(), nullptr);
    EXPECT_EQ(shoulder->range()->charges(), asCharges(joined)) << "the range limits that hinge";
    EXPECT_EQ(shoulder->range()->start(), -1.5);
    EXPECT_EQ(shoulder->range()->end(), 1.5);
    ASSERT_NE(shoulder->actuator(), nullptr);
    EXPECT_EQ(shoulder->actuator()->charges(), asCharges(joined));
    EXPECT_EQ(shoulder->actuator()->min_effort(), -10.0);
    EXPECT_EQ(shoulder->actuator()->max_effort(), 10.0);
    // The outputs refer to the very mate the joint made, so what they read is this hinge.
    EXPECT_EQ(shoulder->angle_output()->hinge(), shoulder->mate());
    EXPECT_EQ(shoulder->angular_velocity_output()->hinge(), shoulder->mate());

    auto flange = member<Joints::FixedJoint>(loaded.root, "flange");
    ASSERT_NE(flange, nullptr);
    ASSERT_NE(flange->mate(), nullptr);
    // Upper takes part in both joints, with its start in the shoulder and its end in the flange.
    // That is what chains base, upper and tool together.
    EXPECT_EQ(flange->mate()->charges(), (Connectors{upper->end(), tool->start()}));
    EXPECT_TRUE(loaded.root->isInitialized());
}

TEST(RoboticsModels, JointOutputsCarryTheCodesThatOutputProcessingSelects) {
    auto loaded = KorvoBundleTest::loadWithoutErrors(kImportedRobot);
    ASSERT_NE(loaded.root, nullptr);
    auto shoulder = member<Joints::HingeJoint>(loaded.root, "shoulder");
    ASSERT_NE(shoulder, nullptr);
    // Supplies the codes by name, so the test follows the definition instead of repeating numbers.
    // A joint output with a different code would land in another list of the robot's frame or be
    // reported as unsupported.
    const P::Signals::InputOutputType codes;
    EXPECT_EQ(shoulder->angle_output()->type(), codes.Angle());
    EXPECT_EQ(shoulder->angular_velocity_output()->type(), codes.AngularVelocity1D());
}

// The path runs from the actuator to the motor shaft's input, from that shaft's output through the
// gear to the gear shaft's input, and from the gear shaft's output through the hinge actuator to
// the joint's 3D mate. The checks follow it link by link.
TEST(RoboticsModels, AFlexibleTorqueJointDrivesItsHingeThroughTheDriveTrain) {
    auto loaded = KorvoBundleTest::loadWithoutErrors(
        "Test is Physics3D.System:\n"
        "    a is Robotics.Links.RigidLink\n"
        "    b is Robotics.Links.RigidBoxLink\n"
        "    torque is Robotics.Joints.DampedElasticFlexibleTorqueJoint:\n"
        "        links: [a, b]\n"
        "    speed is Robotics.Joints.FlexibleVelocityJoint:\n"
        "        links: [a, b]\n");
    ASSERT_NE(loaded.root, nullptr);
    for (const auto& name : {"torque", "speed"}) {
        SCOPED_TRACE(name);
        // Both joints are read through their common base class, so one set of checks covers the
        // torque and the velocity variant.
        auto joint = member<Joints::FlexibleHingeJoint>(loaded.root, name);
        ASSERT_NE(joint, nullptr);
        auto drive = joint->drive_train();
        ASSERT_NE(drive, nullptr);
        auto motorShaft = drive->motor_shaft();
        auto gearShaft = drive->gear_shaft();
        ASSERT_TRUE(motorShaft && gearShaft && drive->gear() && drive->hinge_actuator());
        // A single connector, where a plain hinge's actuator holds the two link connectors. The
        // motor reaches the links through the gear and not directly.
        EXPECT_EQ(joint->actuator()->charges(), Charges{motorShaft->input()}) << "the actuator turns the motor shaft";
        EXPECT_EQ(drive->gear()->charges(),
                  (std::vector<std::shared_ptr<Korvo::Physics1D::Charges::MateConnector>>{motorShaft->output(),
                                                                                        gearShaft->input()}));
        EXPECT_EQ(drive->hinge_actuator()->connector_1d(), gearShaft->output());
        EXPECT_EQ(drive->hinge_actuator()->mate_3d(), joint->mate());
        EXPECT_EQ(drive->motor_position_output()->body(), motorShaft);
        EXPECT_EQ(drive->gear_torque_output()->gear(), drive->gear());
        // The order is part of the check: a sensor's values are gathered output by output, so
        // position, velocity and torque appear in a frame in this sequence.
        EXPECT_EQ(drive->sensor()->outputs(),
                  (std::vector<std::shared_ptr<P::Signals::Output>>{
                      drive->motor_position_output(), drive->motor_velocity_output(), drive->gear_torque_output()}));
        // The actuator is first cast to a pointer to Object, the form in which Any holds an
        // object.
        EXPECT_EQ(drive->actuator_input()->getDynamic("motor"), Any(std::shared_ptr<Object>(joint->actuator())))
            << "the drive's input commands the joint's motor";
    }
    // The loop looked at the base class. This cast also checks that the torque joint was built as
    // its concrete class.
    auto torque = member<Joints::DampedElasticFlexibleTorqueJoint>(loaded.root, "torque");
    ASSERT_NE(torque, nullptr);
    EXPECT_NE(torque->mate(), nullptr) << "a damped elastic hinge";
    EXPECT_NE(torque->actuator(), nullptr) << "a drive-train torque motor";
    EXPECT_NE(torque->drive_train(), nullptr) << "a torque drive train";
}

TEST(RoboticsModels, ASixAxisManipulatorEvaluatesWithItsChainJoined) {
    auto loaded = KorvoBundleTest::loadWithoutErrors(
        "Test is Robotics.Robots.SixAxisSerialManipulator:\n"
        "    link2.end.position.z: 0.3\n"
        "    joint3.range.end: 2.0\n");
    ASSERT_NE(loaded.root, nullptr);
    auto arm = std::dynamic_pointer_cast<Korvo::Robotics::Robots::SixAxisSerialManipulator>(loaded.root);
    ASSERT_NE(arm, nullptr);
    // Index 0 holds link1 and joint1, so the vectors are offset by one from the names; the trace
    // below adds the one back.
    const std::vector<std::shared_ptr<Links::RigidLink>> links{arm->link1(), arm->link2(), arm->link3(),
                                                               arm->link4(), arm->link5(), arm->link6()};
    const std::vector<std::shared_ptr<Joints::HingeJoint>> joints{arm->joint1(), arm->joint2(), arm->joint3(),
                                                                  arm->joint4(), arm->joint5(), arm->joint6()};
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE("joint" + std::to_string(i + 1));
        ASSERT_TRUE(links[i] && joints[i] && joints[i]->mate());
        // Joint i joins the end of the link before it to the start of its own: for i = 2, joint3
        // holds link2's end and link3's start. The first joint has no link before it, so its mate
        // holds the start of link1 alone.
        const auto expected =
            i == 0 ? Connectors{links[i]->start()} : Connectors{links[i - 1]->end(), links[i]->start()};
        EXPECT_EQ(joints[i]->mate()->charges(), expected);
        EXPECT_EQ(joints[i]->range()->charges(), asCharges(expected));
        EXPECT_TRUE(joints[i]->isInitialized());
    }
    // A range end set from outside on a nested joint must survive the wiring that the manipulator
    // does itself.
    EXPECT_EQ(arm->joint3()->range()->end(), 2.0);
    EXPECT_NE(arm->data(), nullptr);
    EXPECT_TRUE(arm->isInitialized());
}

// The targets are listed as suction, then angle, yet the split gives the number first and the
// switch second. Numbers go to targets that take a value and booleans to those that take an event,
// so the order in "targets" doesn't decide the order of the result.
TEST(RoboticsModels, ACommandFrameMadeInModelTextIsSplitByItsRobotInput) {
    auto loaded = KorvoBundleTest::loadWithoutErrors(
        "Test is Robotics.Robots.Robot:\n"
        "    spring is Physics3D.Interactions.TorsionSpring\n"
        "    angle is Physics3D.Signals.TorsionSpringAngleInput:\n"
        "        spring: spring\n"
        "    gripper is Robotics.EndEffectors.VacuumGripper\n"
        "    suction is Robotics.Signals.VacuumGripperStateInput:\n"
        "        vacuum_gripper: gripper\n"
        "    command is Robotics.Signals.RobotInput:\n"
        "        targets: [suction, angle]\n"
        "    frame is Robotics.Signals.RobotInputSignal: Robotics.Signals.RobotInputSignal.create([0.5], [true], "
        "command)\n"
        "    split is Physics.Signals.InputSignal[]: command.process(frame)\n");
    ASSERT_NE(loaded.root, nullptr);
    auto command = member<Signals::RobotInput>(loaded.root, "command");
    auto frame = member<Signals::RobotInputSignal>(loaded.root, "frame");
    ASSERT_TRUE(command && frame);
    // The frame has to name the very input that later splits it; the model passes "command" as the
    // last argument of create.
    EXPECT_EQ(frame->target(), command);

    auto signals = command->process(frame);
    // Asserted because the next lines index into the vector.
    ASSERT_EQ(signals.size(), 2u);
    auto value = std::dynamic_pointer_cast<P::Signals::RealInputSignal>(signals[0]);
    auto event = std::dynamic_pointer_cast<P::Signals::BoolInputSignal>(signals[1]);
    ASSERT_TRUE(value && event);
    EXPECT_EQ(value->value(), 0.5);
    EXPECT_EQ(value->target(), member<Object>(loaded.root, "angle"));
    EXPECT_TRUE(event->value());
    EXPECT_EQ(event->target(), member<Object>(loaded.root, "suction")) << "a gripper switch is a control event";

    auto split = loaded.root->getDynamic("split");
    ASSERT_TRUE(split.isArray()) << "the same split, made by the model";
    ASSERT_EQ(split.asArray().size(), 2u);
    // The two splits are separate calls, so their signals are compared by target, which is one
    // shared object.
    EXPECT_EQ(std::dynamic_pointer_cast<P::Signals::InputSignal>(split.asArray()[1].asObject())->target(),
              event->target());
}

// Uses the loader that returns its errors, since one is expected. A torque signal stands among the
// angles, so create throws while the model is being evaluated. The loader turns that into a
// reported error, leaves "frame" undefined and still evaluates "after".
TEST(RoboticsModels, AJointReadingTheWrongQuantityIsReportedAndTheLoadGoesOn) {
    auto loaded = KorvoBundleTest::loadModel(
        "Test:\n"
        "    joint is Physics3D.Signals.HingeAngleOutput\n"
        "    frame is Robotics.Signals.RobotOutputSignal: Robotics.Signals.RobotOutputSignal.create("
        "[Physics.Signals.ValueOutputSignal.fromTorque1D(1, joint)], [], [], [], [], joint)\n"
        "    after is Real: 1.5\n");
    // Comparing the whole list also shows that the failure is reported once and sets off no
    // further errors.
    EXPECT_EQ(loaded.errors, std::vector<unsigned long>{30006});
    ASSERT_NE(loaded.root, nullptr);
    EXPECT_TRUE(loaded.root->getDynamic("frame").isUndefined());
    EXPECT_EQ(loaded.root->getDynamic("after"), Any(1.5));
}

TEST(RoboticsModels, EveryTypeEvaluatesWithItsDefaults) {
    // The links a and b are declared beside the type being tried, so that a joint has two links to
    // name. Other types ignore them.
    KorvoBundleTest::expectEveryTypeEvaluatesWithItsDefaults(
        {&Robotics_generated_classes()}, 43,
        "    a is Robotics.Links.RigidLink\n"
        "    b is Robotics.Links.RigidLink\n",
        [](const Korvo::Bundles::ClassInfo& info) -> std::string {
            // Asks an actual instance for its class, so joints derived from Joint at any depth get
            // their links and a newly added joint type needs no entry here. The eight spaces put
            // the line one level below the declarations of a and b.
            auto object = info.factory();
            return std::dynamic_pointer_cast<Joints::Joint>(object) ? "        links: [a, b]\n" : "";
        });
}

}  // namespace
