// Input signals from model text to a stepping simulation: a velocity input
// sets the hinge's speed from the step it is sent before, a torque input is
// clamped to the motor's efforts, a spring input moves the rest position, a
// throttle reaches the engine, a gripper state switches the pump and the
// cups' joints in the same step, and a robot input is expanded onto its
// joints after the directly queued signals.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <string>
#include <vector>

#include "bundles/Robotics/Robotics.h"
#include "korvo.bundle/tests/TempTree.h"
#include "korvo.runtime/tests/LogCapture.h"
#include "korvo.zan/tests/SignalFixture.h"
#include "zan/Constraint1DOF.h"
#include "zan/LockController.h"
#include "zan/TargetSpeedController.h"
#include "zanDriveTrain/CombustionEngine.h"
#include "zanDriveTrain/VelocityConstraint.h"
#include "zanModel/SuctionGripper.h"

namespace {

using KorvoZan::Signals;
using KorvoZanTest::discOnHinge;
using KorvoZanTest::SignalScene;

// Looks up a motor or spring as a secondary constraint of the scene's hinge. The result is null
// when the hinge is absent, so callers assert the pointer, or the result of casting it, before
// they use it.
zan::ElementaryConstraint* controller(const SignalScene& scene, const std::string& name) {
    zan::Constraint* hinge = scene.model.result.assembly()->getConstraint("Test.hinge");
    return hinge ? hinge->getSecondaryConstraintGivenName(name) : nullptr;
}

// Runs at 60 steps a second, so 60 steps at 0.5 rad/s add 0.5 rad and the next 60 at -0.25 rad/s
// take away 0.25, leaving 0.25 rad. Each signal is sent once and holds for the steps after it. A
// signal applied one step late would shift the first angle by 0.5 / 60, about 0.008 rad, far
// outside the tolerance of 1e-6.
TEST(InputSignalListener, AVelocityInputTurnsTheHingeAtTheNewSpeedFromTheStepItPrecedes) {
    SignalScene scene(discOnHinge(KorvoZanTest::velocityMotor()));
    EXPECT_EQ(scene.input->getName().str(), "InputSignalListener");
    EXPECT_EQ(scene.input->getMask(), zanSDK::StepEventListener::PRE_COLLIDE);
    scene.send("speed", 0.5);
    scene.step(60);
    EXPECT_NEAR(scene.real("angle"), 0.5, 1e-6) << "one second at 0.5 rad/s";
    EXPECT_NEAR(scene.real("rate"), 0.5, 1e-9);
    scene.send("speed", -0.25);
    scene.step(60);
    EXPECT_NEAR(scene.real("angle"), 0.25, 1e-6) << "then one second at -0.25 rad/s";
    // Nothing may be left in the queue, which is shared by the whole process: a signal still
    // waiting here would reach whichever scene runs next.
    EXPECT_TRUE(Signals::popInputSignals().empty());
}

TEST(InputSignalListener, AValueThatIsNotAFiniteNumberIsRefusedWithAWarningAndTheHingeTurnsOn) {
    // Covers not-a-number and both infinities, each in a scene of its own so that the angle starts
    // from zero every time.
    for (double refused : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        SCOPED_TRACE(refused);
        SignalScene scene(discOnHinge(KorvoZanTest::velocityMotor()));
        scene.send("speed", 0.5);
        scene.step(30);
        // Capturing starts only after the valid signal has been sent and stepped, so the exact
        // comparison below covers just the refused signal and the 30 steps after it.
        Korvo::Testing::LogCapture log;
        scene.send("speed", refused);
        scene.step(30);
        EXPECT_EQ(log.lines(), std::vector<std::string>{fmt::format(
                                   "warning|Input signal Korvo::Physics::Signals::RealInputSignal for Test.speed holds "
                                   "{}, which is not a finite number - will not propagate signal!",
                                   refused)});
        // The angle is 30 steps before the refused signal plus 30 after it, 0.25 + 0.25 rad. Had
        // the refusal stopped the motor, the angle would have stayed at 0.25.
        EXPECT_NEAR(scene.real("angle"), 0.5, 1e-6) << "one second at 0.5 rad/s: nothing else was applied";
        EXPECT_NEAR(scene.real("rate"), 0.5, 1e-9);
    }
}

TEST(InputSignalListener, ATorqueInputIsClampedToTheMotorsEfforts) {
    struct Case {
        double minEffort, maxEffort, input, applied;
    };
    // The first two inputs lie beyond a limit and end on it, and the third lies within the limits
    // and passes unchanged. In the last case the minimum effort, 2, is greater than the maximum,
    // 1: the input 0 is below both, and the minimum is what gets applied.
    const Case cases[] = {{-3, 3, 5, 3}, {-3, 3, -7, -3}, {-3, 3, 1, 1}, {2, 1, 0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE("input " + std::to_string(c.input));
        // The efforts are part of the model text, so every case loads a scene of its own.
        SignalScene scene(discOnHinge("    motor is Physics3D.Interactions.TorqueMotor:\n"
                                      "        charges: [disc.axle]\n"
                                      "        min_effort: " + std::to_string(c.minEffort) + "\n"
                                      "        max_effort: " + std::to_string(c.maxEffort) + "\n"
                                      "    torque is Physics3D.Signals.TorqueMotorTorqueInput:\n"
                                      "        motor: motor\n"));
        // One signal is enough for all 60 steps, unlike the drive train's load further down, which
        // has to be sent again before each step.
        scene.send("torque", c.input);
        scene.step(60);
        zan::ElementaryConstraint* motor = controller(scene, "Test.motor");
        ASSERT_NE(motor, nullptr);
        // The clamped torque is set as both ends of the force range. With no width left in the
        // range, the motor has to apply exactly this torque: for the limits -3 and 3, an input of
        // 5 gives the range from 3 to 3.
        EXPECT_EQ(motor->getForceRange(0), zan::RangeReal(c.applied, c.applied));
        // The unit inertia turns at the applied torque's acceleration.
        EXPECT_NEAR(scene.real("rate"), c.applied * 1.0, 1e-6);
    }
}

TEST(InputSignalListener, ASpringInputMovesTheRestPosition) {
    SignalScene scene(discOnHinge("    spring is Physics3D.Interactions.TorsionSpring:\n"
                                  "        charges: [disc.axle]\n"
                                  "    rest is Physics3D.Signals.TorsionSpringAngleInput:\n"
                                  "        spring: spring\n"));
    scene.send("rest", 0.4);
    // A single step is enough for the listener to hand the new position to the spring, which is
    // why the position can be compared exactly before the disc has had time to follow.
    scene.step(1);
    // The cast gives null both when the spring is not found and when it is of another type, so the
    // one assertion below covers both.
    auto* spring = dynamic_cast<zan::LockController*>(controller(scene, "Test.spring"));
    ASSERT_NE(spring, nullptr);
    EXPECT_EQ(spring->getPosition(), 0.4);
    // Together with the first step this makes 180 steps, or three seconds, for the swing towards
    // 0.4 rad to die out. The angle is therefore checked with a wider tolerance than in the motor
    // tests.
    scene.step(179);
    EXPECT_NEAR(scene.real("angle"), 0.4, 1e-3) << "the disc has settled at the new rest angle";
}

// Drive-train units on the power line: an engine on its shaft, a torque
// motor's load on a wheel, and a one-dimensional velocity motor on a drum.
const char* kDriveTrain =
    "Test is Physics3D.System:\n"
    "    crank is DriveTrain.Shaft\n"
    "    engine is DriveTrain.CombustionEngine:\n"
    "        charges: [crank.input]\n"
    "    throttle is DriveTrain.Signals.CombustionEngineThrottleInput:\n"
    "        combustion_engine: engine\n"
    "    crank_speed is Physics1D.Signals.RotationalBodyAngularVelocityOutput:\n"
    "        body: crank\n"
    "    wheel is DriveTrain.Shaft\n"
    "    load is DriveTrain.TorqueMotor:\n"
    "        charges: [wheel.input]\n"
    "        min_effort: -2\n"
    "        max_effort: 2\n"
    "    load_torque is DriveTrain.Signals.TorqueMotorInput:\n"
    "        motor: load\n"
    "    wheel_speed is Physics1D.Signals.RotationalBodyAngularVelocityOutput:\n"
    "        body: wheel\n"
    "    drum is DriveTrain.Shaft\n"
    "    spin is Physics1D.Interactions.RotationalVelocityMotor:\n"
    "        charges: [drum.input]\n"
    "        min_effort: -100\n"
    "        max_effort: 100\n"
    "    spin_speed is Physics1D.Signals.RotationalVelocityMotor1DVelocityInput:\n"
    "        motor: spin\n"
    "    drum_speed is Physics1D.Signals.RotationalBodyAngularVelocityOutput:\n"
    "        body: drum\n";

TEST(InputSignalListener, DriveTrainInputsReachTheEngineTheLoadAndTheVelocityMotor) {
    // The queues serve every model in the process, so the two scenes run one
    // after the other.
    double idleCrankSpeed = 0;
    {
        // This run gets no signals and gives the crank speed to compare with. The wheel must not
        // turn at all, since its load has been sent no torque. The enclosing block destroys this
        // scene before the driven one is created.
        SignalScene idle(kDriveTrain);
        idle.step(60);
        idleCrankSpeed = idle.real("crank_speed");
        EXPECT_EQ(idle.real("wheel_speed"), 0.0);
    }
    SignalScene driven(kDriveTrain);
    driven.send("throttle", 0.8);
    driven.send("spin_speed", 3.0);
    // The throttle and the spin speed were sent once before the loop because they hold until
    // changed. A load sent only once would act for one step and leave the wheel at 2 / 60, about
    // 0.033 rad/s, instead of 2.
    for (int i = 0; i < 60; ++i) {
        // A load acts for one step only, so it is sent before every step.
        driven.send("load_torque", 5.0);
        driven.step(1);
    }
    // The engine is a unit of the power line and is looked up there, while the velocity motor on
    // the drum is found below as a constraint of the assembly.
    auto* engine = dynamic_cast<zanDriveTrain::CombustionEngine*>(
        driven.model.result.korvo_to_zan_mapper()->getPowerLine()->getUnit("Test.engine"));
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->getThrottle(), 0.8);
    EXPECT_GT(driven.real("crank_speed"), idleCrankSpeed + 1.0) << "the open throttle speeds the engine up";
    // One second of the load clamped to 2 on a shaft of unit inertia.
    EXPECT_NEAR(driven.real("wheel_speed"), 2.0, 1e-9);
    // The drum's measured speed shows that the motor drives the shaft, and the target velocity
    // checked below shows that the signal itself arrived unchanged.
    EXPECT_NEAR(driven.real("drum_speed"), 3.0, 1e-6);
    auto* spin = dynamic_cast<zanDriveTrain::VelocityConstraint*>(
        driven.model.result.assembly()->getConstraint("Test.spin", true));
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->getTargetVelocity(), 3.0);
}

// A gripper whose six-degree-of-freedom cup rests sealed on the floor, its
// pump off: a state input switches the pump, and the cup's toggler switches
// its joints before the same step's integration.
TEST(InputSignalListener, AGripperStateInputSwitchesThePumpAndTheCupsJointsInTheSameStep) {
    // The model text refers to the mesh by its path in this temporary tree, so the tree is
    // declared before the scene and outlives it.
    KorvoTest::TempTree files;
    const std::string mesh =
        files.write("cup.obj", "v 0 0 0\nv 0.02 0 0\nv 0 0.02 0\nv 0 0 -0.02\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n")
            .string();
    // The floor box is 1 high and centred at -0.53, which puts its top at -0.03, just below the
    // cup. The arm and the floor are kinematically controlled so that neither falls and the cup
    // keeps its place between them.
    SignalScene scene(
        "Test is Physics3D.System:\n"
        "    arm is Physics3D.Bodies.RigidBody:\n"
        "        kinematics.local_transform.position: Math.Vec3.fromXYZ(0, 0, 0.25)\n"
        "    floor is Physics3D.Bodies.RigidBody:\n"
        "        kinematics.local_transform.position: Math.Vec3.fromXYZ(0, 0, -0.53)\n"
        "        box is Physics3D.Charges.Box:\n"
        "            size: Math.Vec3.fromXYZ(2, 2, 1)\n"
        "    cup is Robotics.EndEffectors.SixDofSuctionCup:\n"
        "        lip_normal: Math.Vec3.fromXYZ(0, 0, -1)\n"
        "        gripper_connector.redirected_parent: arm\n"
        "        geometry.path: \"" + mesh + "\"\n"
        "    gripper is Robotics.EndEffectors.VacuumGripper:\n"
        "        suction_cups: [cup]\n"
        "    suction is Robotics.Signals.VacuumGripperStateInput:\n"
        "        vacuum_gripper: gripper\n"
        "    kinematically_controlled: [arm, floor]\n");
    auto* gripper = dynamic_cast<zanModel::SuctionGripper*>(scene.model.result.assembly()->getAssembly("Test.gripper"));
    zan::Constraint* collapsed = scene.model.result.assembly()->getConstraint("Test.cup.collapsed_joint");
    zan::Constraint* resting = scene.model.result.assembly()->getConstraint("Test.cup.resting_joint");
    ASSERT_TRUE(gripper && collapsed && resting);
    // The cup has to be in contact with the floor before its leakage area means anything. The two
    // assertions after these steps fix the starting state, sealed and resting, without which the
    // switching below would prove nothing.
    scene.step(2);
    ASSERT_EQ(gripper->getSuctionCups()[0]->getCurrentLeakageArea(), 0.0) << "the cup seals on the floor";
    ASSERT_TRUE(resting->getEnable());
    const auto suction = scene.model.get<Korvo::Physics::Signals::Input>("suction");
    // Switches on and then off in the same scene, so the way back is tested from a state that the
    // signal itself produced.
    for (const bool pump : {true, false}) {
        SCOPED_TRACE(pump ? "switched on" : "switched off");
        Signals::sendInputSignal(Korvo::Physics::Signals::BoolInputSignal::create(pump, suction));
        // Only one step is allowed. If the pump were switched after the cup's toggler had run, the
        // joints would still show the previous state here. The two joints exclude each other: the
        // collapsed one holds while the pump runs, the resting one while it does not.
        scene.step(1);
        EXPECT_EQ(gripper->getVacuumSystem()->getEnablePump(), pump);
        EXPECT_EQ(collapsed->getEnable(), pump);
        EXPECT_EQ(resting->getEnable(), !pump);
    }
}

// A robot whose command port drives two velocity motors: its frame is split
// onto the motors' inputs and applied after a signal queued directly, even
// when the frame was queued first.
TEST(InputSignalListener, ARobotInputIsExpandedOntoItsJointsAfterTheDirectlyQueuedSignals) {
    // The order of the targets decides which value goes where: of the frame sent below, 0.7 goes
    // to speed and -0.2 to wheel_speed.
    SignalScene scene(discOnHinge(
        KorvoZanTest::velocityMotor() +
        "    wheel is Physics3D.Bodies.RigidBody:\n"
        "        kinematics.local_transform.position: Math.Vec3.fromXYZ(2, 0, 0)\n"
        "        axle is Physics3D.Charges.MateConnector\n"
        "    wheel_hinge is Physics3D.Interactions.Hinge:\n"
        "        charges: [wheel.axle]\n"
        "    wheel_motor is Physics3D.Interactions.RotationalVelocityMotor:\n"
        "        charges: [wheel.axle]\n"
        "    wheel_speed is Physics3D.Signals.RotationalVelocityMotorVelocityInput:\n"
        "        motor: wheel_motor\n"
        "    command is Robotics.Signals.RobotInput:\n"
        "        targets: [speed, wheel_speed]\n"
        "    wheel_angle is Physics3D.Signals.HingeAngleOutput:\n"
        "        hinge: wheel_hinge\n",
        "Robotics.Robots.Robot"));
    // The frame is queued before the direct signal on purpose. Applied in the order of the queue,
    // the direct 0.1 would win and the disc would end at 0.1 rad instead of 0.7. The wheel has no
    // competing signal and shows that the second value arrives too.
    Signals::sendInputSignal(Korvo::Robotics::Signals::RobotInputSignal::create(
        {0.7, -0.2}, {}, scene.model.get<Korvo::Physics::Signals::Input>("command")));
    scene.send("speed", 0.1);
    scene.step(60);
    EXPECT_NEAR(scene.real("angle"), 0.7, 1e-6) << "the robot's value was set last";
    EXPECT_NEAR(scene.real("wheel_angle"), -0.2, 1e-6);
}

TEST(InputSignalListener, SignalsQueuedBeforeTheListenerIsAddedAreDroppedWithOneWarning) {
    SignalScene scene(discOnHinge(KorvoZanTest::velocityMotor()));
    // The scene already has a listener of its own; this second one on the same assembly is added
    // only once signals are waiting.
    KorvoZan::InputSignalListenerRef late = new KorvoZan::InputSignalListener(scene.model.result.assembly());
    for (int i = 0; i < 3; ++i) {
        scene.send("speed", 1.0);
    }
    Korvo::Testing::LogCapture log;
    // Adding the listener is what empties the queue. Three signals are waiting, yet the exact
    // comparison allows a single warning, so the warning is given per listener added and not per
    // signal.
    scene.model.simulation->add(late.get(), KorvoZan::InputSignalListener::RECOMMENDED_PRIO);
    EXPECT_EQ(log.lines(), std::vector<std::string>{
                               "warning|While adding listener to simulation there were signals present - indicating "
                               "that signals are sent \"late\", i.e. end up in the next step instead of current. A "
                               "common cause is to not send them at latest in preCollide with highest priority"});
    // The scene's own listener runs in this step as well, so a rate of exactly zero shows that the
    // waiting signals were removed from the queue and not merely skipped by the new listener.
    scene.step(1);
    EXPECT_EQ(scene.real("rate"), 0.0) << "none of them was applied";
    scene.send("speed", 1.0);
    scene.step(1);
    EXPECT_NEAR(scene.real("rate"), 1.0, 1e-6) << "a signal sent afterwards is";
}

}  // namespace
