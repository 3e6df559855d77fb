// Output signals from model text and a stepping simulation: joint and body
// outputs equal what the engine reports, roll-pitch-yaw in the engine's
// convention, connector outputs relative to the world or to another
// connector, nested systems first, robot outputs after the signals they
// read, and only the latest step's signals in the queue.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "bundles/Robotics/Robotics.h"
#include "korvo.runtime/tests/LogCapture.h"
#include "korvo.zan/tests/SignalFixture.h"
#include "zan/Constraint1DOF.h"
#include "zan/EulerAngles.h"
#include "zan/RigidBody.h"
#include "zanDriveTrain/CombustionEngine.h"
#include "zanDriveTrain/Gear.h"
#include "zanDriveTrain/TorqueConverter.h"
#include "zanDriveTrain/VelocityConstraint.h"
#include "zanPowerLine/ConnectorConstraint.h"

namespace {

using KorvoZan::Signals;
using KorvoZanTest::SignalScene;
using testing::ElementsAre;

constexpr double g = 9.80665;

// The names of the queued signals' sources, in queue order.
std::vector<std::string> queuedSources() {
    std::vector<std::string> names;
    for (const auto& signal : Signals::getOutputSignals()) {
        names.push_back(signal && signal->source() ? signal->source()->getName() : "?");
    }
    return names;
}

void expectNear(const zan::Vec3& actual, const zan::Vec3& expected, double tolerance) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
    }
}

TEST(OutputSignalListener, AHingeOutputIsTheEngineJointsAngleAfterEveryStep) {
    SignalScene scene(KorvoZanTest::discOnHinge(KorvoZanTest::velocityMotor(0.3)));
    EXPECT_EQ(scene.output->getName().str(), "OutputSignalListener");
    EXPECT_EQ(scene.output->getMask(), zanSDK::StepEventListener::POST_STEP);
    auto* joint = dynamic_cast<zan::Constraint1DOF*>(scene.model.result.assembly()->getConstraint("Test.hinge"));
    ASSERT_NE(joint, nullptr);
    for (int i = 1; i <= 30; ++i) {
        scene.step(1);
        ASSERT_EQ(scene.real("angle"), joint->getAngle()) << "step " << i;
        ASSERT_EQ(scene.real("rate"), joint->getCurrentSpeed()) << "step " << i;
    }
    EXPECT_NEAR(scene.real("angle"), 0.3 * 0.5, 1e-6);
    EXPECT_EQ(scene.signalOf("angle")->value()->getTypeList().back(), "Korvo::Physics::Signals::AngleValue");
    EXPECT_EQ(scene.signalOf("rate")->value()->getTypeList().back(),
              "Korvo::Physics::Signals::AngularVelocity1DValue");
}

// The listener carries a step's value in last step's signal only when no
// reader holds that signal or its value: what a reader kept stays as it was.
TEST(OutputSignalListener, ASignalAReaderKeepsIsNotChangedByLaterSteps) {
    SignalScene scene(KorvoZanTest::discOnHinge(KorvoZanTest::velocityMotor(0.3)));
    scene.step(10);
    const auto kept = scene.signalOf("angle");
    const double keptAngle = kept->asReal();
    const auto keptRate = scene.signalOf("rate")->value();
    const double keptRateValue = scene.real("rate");
    scene.step(10);
    EXPECT_EQ(kept->asReal(), keptAngle);
    EXPECT_NE(scene.signalOf("angle"), kept) << "a new signal while the old one is held";
    EXPECT_NEAR(scene.real("angle"), keptAngle + 0.3 * 10 / 60.0, 1e-6);
    EXPECT_NE(scene.signalOf("rate")->value(), keptRate) << "a new value while the old one is held";
    EXPECT_EQ(std::dynamic_pointer_cast<Korvo::Physics::Signals::RealValue>(keptRate)->value(), keptRateValue);
    scene.step(1);
    EXPECT_NEAR(scene.real("angle"), keptAngle + 0.3 * 11 / 60.0, 1e-6);
}

// A joint taken out of the assembly or renamed is not read any more, and a
// joint of the same name put back is read from the next step on.
TEST(OutputSignalListener, AJointRemovedAddedOrRenamedIsLookedUpAgain) {
    SignalScene scene(KorvoZanTest::discOnHinge(KorvoZanTest::velocityMotor(0.3)));
    scene.step(2);
    zanSDK::Assembly& assembly = *scene.model.result.assembly();
    zan::ref_ptr<zan::Constraint> hinge = assembly.getConstraint("Test.hinge");
    ASSERT_NE(hinge, nullptr);
    const zanSDK::AssemblyRef holder = new zanSDK::Assembly("holder");
    assembly.add(holder.get());
    assembly.remove(hinge.get());
    scene.step(1);
    EXPECT_THAT(queuedSources(), testing::Not(testing::Contains("Test.angle")));
    holder->add(hinge.get());
    scene.step(1);
    EXPECT_EQ(scene.real("angle"), dynamic_cast<zan::Constraint1DOF&>(*hinge).getAngle())
        << "found again in a sub-assembly added meanwhile";
    hinge->setName("Test.renamed");
    scene.step(1);
    EXPECT_THAT(queuedSources(), testing::Not(testing::Contains("Test.angle"))) << "renamed";
    hinge->setName("Test.hinge");
    scene.step(1);
    EXPECT_EQ(scene.real("angle"), dynamic_cast<zan::Constraint1DOF&>(*hinge).getAngle()) << "named back";
}

// A free body thrown sideways under gravity, turned by `angle` about one axis.
std::string thrownBody(const std::string& axis, double angle = 0.3) {
    return "Test is Physics3D.System:\n"
           "    ball is Physics3D.Bodies.RigidBody:\n"
           "        kinematics.local_transform.position: Math.Vec3.fromXYZ(1, 2, 3)\n"
           "        kinematics.local_transform.rotation: Math.Quat.angleAxis(" + std::to_string(angle) +
           ", Math.Vec3." + axis + "())\n"
           "        kinematics.linear_velocity: Math.Vec3.fromXYZ(0.5, 0, 0)\n"
           "        tip is Physics3D.Charges.MateConnector:\n"
           "            position: Math.Vec3.fromXYZ(0, 0, 0.5)\n"
           "    position is Physics3D.Signals.RigidBodyPositionOutput:\n"
           "        rigid_body: ball\n"
           "    rpy is Physics3D.Signals.RigidBodyRPYOutput:\n"
           "        rigid_body: ball\n"
           "    velocity is Physics3D.Signals.RigidBodyVelocityOutput:\n"
           "        rigid_body: ball\n"
           "    tip_rpy is Physics3D.Signals.MateConnector.RPYOutput:\n"
           "        source: ball.tip\n";
}

TEST(OutputSignalListener, BodyOutputsMatchTheEngineBodyAndItsFall) {
    SignalScene scene(thrownBody("Z_AXIS", 0.0));
    const zan::RigidBodyRef ball = scene.model.body("ball");
    ASSERT_NE(ball, nullptr);
    scene.step(60);
    EXPECT_EQ(scene.vec3("position"), ball->getPosition());
    EXPECT_EQ(scene.vec3("velocity"), ball->getVelocity());
    // One second of free fall, stepped by semi-implicit Euler.
    const double h = scene.model.simulation->getTimeStep();
    expectNear(scene.vec3("velocity"), zan::Vec3(0.5, 0, -g), 1e-9);
    expectNear(scene.vec3("position"), zan::Vec3(1.5, 2, 3 - g * h * h * 60 * 61 / 2), 1e-9);
}

// Convention 20: a body turned about one axis reports the angle in that
// axis's component, for the body and for a connector on it.
TEST(OutputSignalListener, RollPitchYawReportsATurnAboutOneAxisInThatComponent) {
    const struct {
        const char* axis;
        zan::Vec3 rpy;
    } cases[] = {{"X_AXIS", {0.3, 0, 0}}, {"Y_AXIS", {0, 0.3, 0}}, {"Z_AXIS", {0, 0, 0.3}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.axis);
        SignalScene scene(thrownBody(c.axis));
        scene.step(1);
        expectNear(scene.vec3("rpy"), c.rpy, 1e-12);
        expectNear(scene.vec3("tip_rpy"), c.rpy, 1e-12);
    }
}

// Two bodies held still: the connector `a.tip` at (1, 0, 0.5) and `b.base`
// at (0, 2, 0) turned a quarter about z.
const char* kTwoConnectors =
    "Test is Physics3D.System:\n"
    "    a is Physics3D.Bodies.RigidBody:\n"
    "        kinematics.local_transform.position: Math.Vec3.fromXYZ(1, 0, 0)\n"
    "        tip is Physics3D.Charges.MateConnector:\n"
    "            position: Math.Vec3.fromXYZ(0, 0, 0.5)\n"
    "    b is Physics3D.Bodies.RigidBody:\n"
    "        kinematics.local_transform.position: Math.Vec3.fromXYZ(0, 2, 0)\n"
    "        kinematics.local_transform.rotation: Math.Quat.angleAxis(1.5707963267948966, Math.Vec3.Z_AXIS())\n"
    "        base is Physics3D.Charges.MateConnector\n"
    "    kinematically_controlled: [a, b]\n"
    "    in_world is Physics3D.Signals.MateConnector.PositionOutput:\n"
    "        source: a.tip\n"
    "    from_b is Physics3D.Signals.MateConnector.PositionOutput:\n"
    "        source: a.tip\n"
    "        relative_to: b.base\n"
    "    yaw_from_b is Physics3D.Signals.MateConnector.RPYOutput:\n"
    "        source: a.tip\n"
    "        relative_to: b.base\n";

TEST(OutputSignalListener, AConnectorPositionIsInTheWorldOrRelativeToAnotherConnector) {
    SignalScene scene(kTwoConnectors);
    scene.step(1);
    expectNear(scene.vec3("in_world"), zan::Vec3(1, 0, 0.5), 1e-12);
    // (1, -2, 0.5) from b, in b's axes turned a quarter about z.
    expectNear(scene.vec3("from_b"), zan::Vec3(-2, -1, 0.5), 1e-12);
    expectNear(scene.vec3("yaw_from_b"), zan::Vec3(0, 0, -1.5707963267948966), 1e-12);
    const auto world = scene.model.get<Korvo::Physics3D::Signals::MateConnector::Output>("in_world")->relative_to();
    EXPECT_TRUE(KorvoZan::isWorld(world));
    EXPECT_FALSE(KorvoZan::isWorld(scene.model.get<Korvo::Physics3D::Charges::MateConnector>("b.base")));
    EXPECT_FALSE(KorvoZan::isWorld(nullptr));
}

// A ball thrown along x and spun about x, its tip on the spin axis, and a
// still body `b` turned a quarter about z: after a second of free fall the
// tip moves at (0.5, 0, -g), speeds up at (0, 0, -g), turns at (0.5, 0, 0)
// and keeps that turn. Seen from `b`, in its axes, (x, y, z) reads (y, -x, z).
TEST(OutputSignalListener, ConnectorMotionIsInTheWorldOrRelativeToAnotherConnector) {
    const struct {
        const char* kind;
        const char* value;
        zan::Vec3 inWorld;
        zan::Vec3 fromB;
    } cases[] = {
        {"Velocity3DOutput", "Velocity3DValue", {0.5, 0, -g}, {0, -0.5, -g}},
        {"AngularVelocity3DOutput", "AngularVelocity3DValue", {0.5, 0, 0}, {0, -0.5, 0}},
        {"Acceleration3DOutput", "Acceleration3DValue", {0, 0, -g}, {0, 0, -g}},
        {"AngularAcceleration3DOutput", "AngularAcceleration3DValue", {0, 0, 0}, {0, 0, 0}},
    };
    std::string text =
        "Test is Physics3D.System:\n"
        "    ball is Physics3D.Bodies.RigidBody:\n"
        "        kinematics.linear_velocity: Math.Vec3.fromXYZ(0.5, 0, 0)\n"
        "        kinematics.angular_velocity: Math.Vec3.fromXYZ(0.5, 0, 0)\n"
        "        tip is Physics3D.Charges.MateConnector:\n"
        "            position: Math.Vec3.fromXYZ(0.5, 0, 0)\n"
        "    b is Physics3D.Bodies.RigidBody:\n"
        "        kinematics.local_transform.position: Math.Vec3.fromXYZ(0, 2, 0)\n"
        "        kinematics.local_transform.rotation: Math.Quat.angleAxis(1.5707963267948966, Math.Vec3.Z_AXIS())\n"
        "        base is Physics3D.Charges.MateConnector\n"
        "    kinematically_controlled: [b]\n";
    for (const auto& c : cases) {
        text += std::string("    ") + c.kind + "_in_world is Physics3D.Signals.MateConnector." + c.kind +
                ":\n        source: ball.tip\n";
        text += std::string("    ") + c.kind + "_from_b is Physics3D.Signals.MateConnector." + c.kind +
                ":\n        source: ball.tip\n        relative_to: b.base\n";
    }
    SignalScene scene(text);
    scene.step(60);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string kind = c.kind;
        expectNear(scene.vec3(kind + "_in_world"), c.inWorld, 1e-9);
        expectNear(scene.vec3(kind + "_from_b"), c.fromB, 1e-9);
        EXPECT_EQ(scene.signalOf(kind + "_from_b")->value()->getTypeList().back(),
                  std::string("Korvo::Physics::Signals::") + c.value);
    }
}

// A block on a rail along x, driven at 0.3 m/s: after a second its outputs
// read 0.3 m along the rail and 0.3 m/s.
TEST(OutputSignalListener, APrismaticOutputIsTheDistanceAndSpeedAlongItsRail) {
    SignalScene scene(
        "Test is Physics3D.System:\n"
        "    block is Physics3D.Bodies.RigidBody:\n"
        "        seat is Physics3D.Charges.MateConnector:\n"
        "            main_axis: Math.Vec3.X_AXIS()\n"
        "            normal: Math.Vec3.Y_AXIS()\n"
        "    rail is Physics3D.Interactions.Prismatic:\n"
        "        charges: [block.seat]\n"
        "    drive is Physics3D.Interactions.LinearVelocityMotor:\n"
        "        charges: [block.seat]\n"
        "        desired_speed: 0.3\n"
        "    along is Physics3D.Signals.PrismaticPositionOutput:\n"
        "        prismatic: rail\n"
        "    speed is Physics3D.Signals.PrismaticVelocityOutput:\n"
        "        prismatic: rail\n");
    scene.step(60);
    EXPECT_NEAR(scene.real("along"), 0.3, 1e-6);
    EXPECT_NEAR(scene.real("speed"), 0.3, 1e-6);
    EXPECT_EQ(scene.signalOf("along")->value()->getTypeList().back(), "Korvo::Physics::Signals::DistanceValue");
    EXPECT_EQ(scene.signalOf("speed")->value()->getTypeList().back(), "Korvo::Physics::Signals::Velocity1DValue");
}

TEST(OutputSignalListener, NestedSystemsComeFirstAndArraysAreNotLookedInto) {
    SignalScene scene(
        "Cell is Physics3D.System:\n"
        "    part is Physics3D.Bodies.RigidBody\n"
        "    inner is Physics3D.Signals.RigidBodyPositionOutput:\n"
        "        rigid_body: part\n"
        "Test is Physics3D.System:\n"
        "    part is Physics3D.Bodies.RigidBody\n"
        "    outer is Physics3D.Signals.RigidBodyPositionOutput:\n"
        "        rigid_body: part\n"
        "    cell is Cell\n"
        "    listed is Physics3D.Signals.RigidBodyPositionOutput[]: [outer]\n"
        "    stray is Physics3D.Signals.RigidBodyPositionOutput:\n"
        "        rigid_body: cell.part\n"
        "    later is Physics3D.Signals.RigidBodyPositionOutput[]: [stray]\n");
    scene.step(1);
    // The root's own outputs follow in the order the model lists its members.
    const auto sources = queuedSources();
    ASSERT_EQ(sources.size(), 3u);
    EXPECT_EQ(sources[0], "Test.cell.inner");
    EXPECT_THAT(sources, testing::UnorderedElementsAre("Test.cell.inner", "Test.outer", "Test.stray"));
}

TEST(OutputSignalListener, OnlyTheLatestStepsSignalsStayQueued) {
    SignalScene scene(thrownBody("Z_AXIS"));
    scene.step(2);
    EXPECT_THAT(queuedSources(),
                testing::UnorderedElementsAre("Test.position", "Test.rpy", "Test.velocity", "Test.tip_rpy"));
    Signals::sendOutputSignal(nullptr);
    scene.step(1);
    EXPECT_EQ(Signals::getOutputSignals().size(), 4u) << "a signal sent in between is dropped by the refill";
}

TEST(OutputSignalListener, ARobotOutputStandsAfterTheSignalsItReads) {
    SignalScene scene(KorvoZanTest::discOnHinge(KorvoZanTest::velocityMotor(0.6) +
                                                    "    state is Robotics.Signals.RobotOutput:\n"
                                                    "        joint_sources: [angle, rate]\n",
                                                "Robotics.Robots.Robot"));
    scene.step(30);
    EXPECT_THAT(queuedSources(), ElementsAre("Test.angle", "Test.rate", "Test.state"));
    auto robot = std::dynamic_pointer_cast<Korvo::Robotics::Signals::RobotOutputSignal>(
        Signals::getOutputSignals().back());
    ASSERT_NE(robot, nullptr);
    EXPECT_THAT(robot->angles(), ElementsAre(scene.real("angle")));
    EXPECT_THAT(robot->angular_velocities(), ElementsAre(scene.real("rate")));
    EXPECT_NEAR(robot->angles()[0], 0.3, 1e-6);
}

// A listener given an assembly without the connectors' frames: no signal,
// and each missing frame is logged once, not in every step.
TEST(OutputSignalListener, AMissingObserverFrameIsLoggedOnceAndGivesNoSignal) {
    SignalScene scene(kTwoConnectors);
    zanSDK::AssemblyRef elsewhere = new zanSDK::Assembly("elsewhere");
    Korvo::Testing::LogCapture log;
    KorvoZan::OutputSignalListenerRef listener =
        new KorvoZan::OutputSignalListener(elsewhere.get(), scene.model.result.korvo_object());
    for (int i = 0; i < 3; ++i) {
        listener->syncOutputSignals();
        EXPECT_TRUE(Signals::getOutputSignals().empty());
    }
    EXPECT_THAT(log.errors(), ElementsAre("Could not find observer frame with name Test.a.tip",
                                          "Could not find observer frame with name Test.a.tip",
                                          "Could not find observer frame with name Test.a.tip"))
        << "once for each of the three outputs";
    // The lookup on its own logs every time it misses.
    EXPECT_EQ(getObserverFrame("Test.a.tip", elsewhere), nullptr);
    EXPECT_NE(getObserverFrame("Test.a.tip", zanSDK::AssemblyRef(scene.model.result.assembly())), nullptr);
    EXPECT_EQ(log.errors().size(), 4u);
}

// An engine driving a pump shaft through a gear, a torque converter from
// the pump to a turbine shaft that a velocity motor brakes.
TEST(OutputSignalListener, DriveTrainOutputsReadTheUnitsAndConnectorsOfThePowerLine) {
    SignalScene scene(
        "Test is Physics3D.System:\n"
        "    crank is DriveTrain.Shaft\n"
        "    engine is DriveTrain.CombustionEngine:\n"
        "        charges: [crank.input]\n"
        "        initial_throttle: 0.5\n"
        "    gear is DriveTrain.Gear:\n"
        "        charges: [crank.output, pump.input]\n"
        "        ratio: 2\n"
        "    pump is DriveTrain.Shaft\n"
        "    converter is DriveTrain.EmpiricalTorqueConverter:\n"
        "        charges: [pump.output, turbine.input]\n"
        "    turbine is DriveTrain.Shaft\n"
        "    brake is Physics1D.Interactions.RotationalVelocityMotor:\n"
        "        charges: [turbine.output]\n"
        "        min_effort: -50\n"
        "        max_effort: 50\n"
        "    crank_angle is Physics1D.Signals.RotationalBodyAngleOutput:\n"
        "        body: crank\n"
        "    crank_speed is Physics1D.Signals.RotationalBodyAngularVelocityOutput:\n"
        "        body: crank\n"
        "    gear_torque is DriveTrain.Signals.GearTorqueOutput:\n"
        "        gear: gear\n"
        "    engine_torque is DriveTrain.Signals.CombustionEngineTorqueOutput:\n"
        "        combustion_engine: engine\n"
        "    pump_torque is DriveTrain.Signals.TorqueConverterPumpTorqueOutput:\n"
        "        torque_converter: converter\n"
        "    turbine_torque is DriveTrain.Signals.TorqueConverterTurbineTorqueOutput:\n"
        "        torque_converter: converter\n"
        "    brake_torque is Physics1D.Signals.RotationalVelocityMotor1DTorqueOutput:\n"
        "        motor: brake\n");
    scene.step(60);
    const zanPowerLine::PowerLineRef powerLine = scene.model.mapper().getPowerLine();
    ASSERT_NE(powerLine, nullptr);
    auto* crank = dynamic_cast<zanPowerLine::RotationalUnit*>(powerLine->getUnit("Test.crank"));
    auto* engine = dynamic_cast<zanDriveTrain::CombustionEngine*>(powerLine->getUnit("Test.engine"));
    auto* gear = dynamic_cast<zanDriveTrain::Gear*>(powerLine->getConnector("Test.gear"));
    auto* converter = dynamic_cast<zanDriveTrain::TorqueConverter*>(powerLine->getConnector("Test.converter"));
    auto* brake = dynamic_cast<zanDriveTrain::VelocityConstraint*>(
        scene.model.result.assembly()->getConstraint("Test.brake", true));
    ASSERT_TRUE(crank && engine && gear && converter && brake);
    EXPECT_EQ(scene.real("crank_angle"), crank->getAngle());
    EXPECT_EQ(scene.real("crank_speed"), crank->getAngularVelocity());
    EXPECT_EQ(scene.real("gear_torque"), gear->getConstraint()->getCurrentForce());
    EXPECT_EQ(scene.real("engine_torque"), engine->getOutputTorque());
    EXPECT_EQ(scene.real("pump_torque"), -converter->getPumpTorque()) << "the pump's load, negated";
    EXPECT_EQ(scene.real("turbine_torque"), converter->getTurbineTorque());
    EXPECT_EQ(scene.real("brake_torque"), brake->getCurrentTorque());
    for (const char* output : {"crank_speed", "gear_torque", "engine_torque", "pump_torque", "turbine_torque",
                               "brake_torque"}) {
        EXPECT_NE(scene.real(output), 0.0) << output << " measures something";
    }
}

// A system that holds a system it sits in (a member set to its holder) is
// not searched again, so collecting ends, and its outputs count once.
TEST(OutputSignalListener, ASystemHoldingItsHolderIsSearchedOnce) {
    KorvoZanTest::EmptySignalQueues empty;
    std::shared_ptr<Korvo::Core::Object> root = std::make_shared<Korvo::Physics3D::System>();
    std::shared_ptr<Korvo::Core::Object> cell = std::make_shared<Korvo::Physics3D::System>();
    root->setDynamic("cell", Korvo::Core::Any(std::shared_ptr<Korvo::Core::Object>(cell)));
    cell->setDynamic("holder", Korvo::Core::Any(std::shared_ptr<Korvo::Core::Object>(root)));
    cell->setDynamic("state", Korvo::Core::Any(std::shared_ptr<Korvo::Core::Object>(
                                  std::make_shared<Korvo::Robotics::Signals::RobotOutput>())));
    zanSDK::AssemblyRef assembly = new zanSDK::Assembly("scene");
    KorvoZan::OutputSignalListenerRef listener = new KorvoZan::OutputSignalListener(assembly.get(), root);
    listener->syncOutputSignals();
    EXPECT_EQ(Signals::getOutputSignals().size(), 1u) << "the robot output, found once";
    cell->setDynamic("holder", Korvo::Core::Any());  // lets the two go
}

}  // namespace
