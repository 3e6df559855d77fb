// The remote session through a live server and a real request socket: the
// handshake describes the robots, control requests drive the joints in
// either form and are answered at the end of the step, sensor and reset
// requests are answered at once, an error message stops the serving, and
// frames that do not decode or cannot be served get the error reply while
// the next request is served as usual.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "bundles/Robotics/Robotics.h"
#include "korvo.runtime/tests/LogCapture.h"
#include "korvo.zan/tests/ZimoFixture.h"
#include "zan/Constraint1DOF.h"
#include "zanModel/SuctionGripper.h"

namespace {

using KorvoZan::Signals;
using KorvoZanTest::Controller;
using KorvoZanTest::SessionScene;
using testing::ElementsAre;
namespace Frames = KorvoZanTest::Frames;
namespace Wire = zimo::protobuf;

// A robot "arm" in the scene: a disc on a hinge with a velocity motor, and
// the switch of a gripper on the disc; its output reports the hinge angle and
// rate, where the disc is, and the sensor "tip".
const char* kArmScene =
    "Arm is Robotics.Robots.Robot:\n"
    "    disc is Physics3D.Bodies.RigidBody:\n"
    "        axle is Physics3D.Charges.MateConnector\n"
    "    hinge is Physics3D.Interactions.Hinge:\n"
    "        charges: [disc.axle]\n"
    "    motor is Physics3D.Interactions.RotationalVelocityMotor:\n"
    "        charges: [disc.axle]\n"
    "    speed is Physics3D.Signals.RotationalVelocityMotorVelocityInput:\n"
    "        motor: motor\n"
    "        reference_id: \"speed\"\n"
    "    cup is Robotics.EndEffectors.SuctionCup:\n"
    "        body: disc\n"
    "        gripper_connector.redirected_parent: disc\n"
    "    gripper is Robotics.EndEffectors.VacuumGripper:\n"
    "        suction_cups: [cup]\n"
    "    suction is Robotics.Signals.VacuumGripperStateInput:\n"
    "        vacuum_gripper: gripper\n"
    "    command is Robotics.Signals.RobotInput:\n"
    "        targets: [speed, suction]\n"
    "    angle is Physics3D.Signals.HingeAngleOutput:\n"
    "        hinge: hinge\n"
    "    rate is Physics3D.Signals.HingeAngularVelocityOutput:\n"
    "        hinge: hinge\n"
    "    position is Physics3D.Signals.RigidBodyPositionOutput:\n"
    "        rigid_body: disc\n"
    "    tip is Robotics.Signals.Sensor:\n"
    "        outputs: [position, angle]\n"
    "    state is Robotics.Signals.RobotOutput:\n"
    "        joint_sources: [angle, rate]\n"
    "        object_sources: [position]\n"
    "        sensors: [tip]\n"
    "Test is Physics3D.System:\n"
    "    arm is Arm\n";

// One scene with its live server and one controller connected to it. The controller is built from
// the scene's endpoint, so the tests can exchange whole requests and replies within a single
// thread.
struct Session {
    explicit Session(const std::string& text = kArmScene) : scene(text), controller(scene.endpoint) {}

    // Sends a request, lets the host serve it and, for a control request,
    // step once; returns the reply.
    std::unique_ptr<zimo::Message> request(const std::string& frame, bool step = false) {
        // The order matters: the server has to take the request before the step, because a control
        // request gets its reply only at the end of a step. Passing a control frame with step left
        // false would ask for a reply that has not been sent.
        controller.send(frame);
        // EXPECT rather than ASSERT, since GoogleTest's ASSERT macros return without a value and
        // so cannot be used in a function that returns one.
        EXPECT_TRUE(scene.serve()) << "the request was taken";
        if (step) {
            scene.step(1);
        }
        return controller.replyMessage();
    }

    // Always steps once, so every call advances the simulation by one time step as well as sending
    // the control.
    std::unique_ptr<zimo::SensorMessage> control(const Wire::ControlMessage& message) {
        return zimo::toSensorMessage(request(message.SerializeAsString(), true));
    }

    // Must stay declared before the controller: members are initialised in declaration order, and
    // the controller's initialiser reads scene.endpoint. Destruction runs the other way, so the
    // controller goes before the scene.
    SessionScene scene;
    Controller controller;
};

// A null reply or one of another kind both make the cast yield null, so a wrong reply shows up as
// a readable text mismatch instead of a crash.
std::string errorText(const std::unique_ptr<zimo::Message>& reply) {
    auto* error = dynamic_cast<zimo::ErrorMessage*>(reply.get());
    return error ? error->message() : "not an error message";
}

TEST(ZimoSession, TheHandshakeDescribesTheRobotsOfTheScene) {
    Session session;
    auto handshake = zimo::toHandshakeMessage(session.request(Frames::handshakeInit()));
    // Robots, controls and control events go by short names here, while joint sensors and sensors
    // go by their full path from the scene's root, as in "Test.arm.angle".
    EXPECT_THAT(handshake->objects(), ElementsAre("arm"));
    EXPECT_EQ(handshake->controlType(), zimo::AngularVelocity1D);
    EXPECT_EQ(handshake->simulationSettings().timeStep, session.scene.model.simulation->getTimeStep());
    // The command port has two targets, speed and suction, but the gripper switch is no joint
    // control: it is listed under the control events below. That leaves one control, whose type is
    // then also the handshake's overall type.
    EXPECT_THAT(handshake->controlsInOrder("arm"), ElementsAre("speed"));
    EXPECT_THAT(handshake->controlTypesInOrder("arm"), ElementsAre(zimo::AngularVelocity1D));
    EXPECT_THAT(handshake->jointSensorsInOrder("arm"), ElementsAre("Test.arm.angle", "Test.arm.rate"));
    EXPECT_THAT(handshake->jointSensors("arm"), ElementsAre(zimo::Angle, zimo::AngularVelocity1D));
    EXPECT_THAT(handshake->objectSensors("arm"), ElementsAre(zimo::Position));
    EXPECT_THAT(handshake->sensors("arm", "Test.arm.tip"), ElementsAre(zimo::Position, zimo::Angle));
    EXPECT_THAT(handshake->controlEvents("arm"), ElementsAre("suction"));
    EXPECT_EQ(handshake->controlEvent("arm", "suction"), zimo::Activated);
}

// A robot whose command port takes an angle, a gripper switch and a torque.
std::string mixedRobot(const std::string& targets) {
    // The target list is spliced in as model text, so a caller chooses which inputs the port
    // takes, in what order and how often. The robot is the root of this scene, so messages address
    // it as "Test" and not as "arm".
    return KorvoZanTest::discOnHinge(
        "    spring is Physics3D.Interactions.TorsionSpring:\n"
        "        charges: [disc.axle]\n"
        "    rest is Physics3D.Signals.TorsionSpringAngleInput:\n"
        "        spring: spring\n"
        "    torque is Physics3D.Interactions.TorqueMotor:\n"
        "        charges: [disc.axle]\n"
        "    push is Physics3D.Signals.TorqueMotorTorqueInput:\n"
        "        motor: torque\n"
        "    gripper is Robotics.EndEffectors.VacuumGripper\n"
        "    suction is Robotics.Signals.VacuumGripperStateInput:\n"
        "        vacuum_gripper: gripper\n"
        "    command is Robotics.Signals.RobotInput:\n"
        "        targets: " + targets + "\n",
        "Robotics.Robots.Robot");
}

// The handshake's control type is the one all controls share, Multiple
// when they differ or when there are none.
TEST(ZimoSession, TheHandshakesControlTypeIsTheOneAllControlsShare) {
    // The repeated target shows that it is the types that are compared, not the number of
    // controls: two angles still give Angle, while an angle and a torque give Multiple.
    const struct {
        const char* targets;
        zimo::ValueType type;
    } cases[] = {{"[rest]", zimo::Angle}, {"[rest, rest]", zimo::Angle}, {"[rest, push]", zimo::Multiple},
                 {"[]", zimo::Multiple}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.targets);
        // The command port is fixed by the scene's text, so each case needs a session of its own.
        Session session(mixedRobot(c.targets));
        auto handshake = zimo::toHandshakeMessage(session.request(Frames::handshakeInit()));
        EXPECT_EQ(handshake->controlType(), c.type);
    }
}

TEST(ZimoSession, AControlRequestDrivesTheJointAndIsAnsweredAtTheEndOfTheStep) {
    Session session;
    // Indexing the message's object map creates the robot's entry on first use; the second access
    // below finds the same entry and adds the event to it.
    auto message = Frames::control();
    (*message.mutable_objects())["arm"].add_angularvelocities(0.5);
    (*(*message.mutable_objects())["arm"].mutable_controlevents())["suction"] = true;
    // Sent by hand instead of through Session::control, because the checks below need the moment
    // between taking the request and stepping.
    session.controller.send(message.SerializeAsString());
    ASSERT_TRUE(session.scene.serve());
    EXPECT_FALSE(session.controller.replyWaiting()) << "no reply before the step";
    // With no output signals queued yet, the values in the reply can only come from the step that
    // follows.
    ASSERT_EQ(Signals::getOutputSignals().size(), 0u);
    session.scene.step(1);
    auto sensors = zimo::toSensorMessage(session.controller.replyMessage());
    // The reply carries the time after the step, not the time at which the request was taken.
    EXPECT_EQ(sensors->simulatedTime(), session.scene.model.simulation->getTimeStamp());
    ASSERT_EQ(sensors->angles("arm").size(), 1u);
    EXPECT_NEAR(sensors->angularVelocities("arm")[0], 0.5, 1e-6);
    // Exact equality is possible because the reply was measured at the end of the step and nothing
    // has moved the scene since.
    EXPECT_EQ(sensors->angles("arm")[0], session.scene.real("arm.angle"));
    const zan::Vec3 position = session.scene.vec3("arm.position");
    EXPECT_THAT(sensors->objectPosition("arm"), ElementsAre(position[0], position[1], position[2]));
    // The index counts the sensor's outputs in their declared order: "tip" lists position and then
    // angle, so index 1 is the hinge angle.
    EXPECT_EQ(sensors->sensorDouble("arm", "tip", 1), session.scene.real("arm.angle"));
    auto* gripper =
        dynamic_cast<zanModel::SuctionGripper*>(session.scene.model.result.assembly()->getAssembly("Test.arm.gripper"));
    // The cast gives null if the path does not exist or names something other than a suction
    // gripper, so the test has to stop here before using the pointer.
    ASSERT_NE(gripper, nullptr);
    EXPECT_TRUE(gripper->getVacuumSystem()->getEnablePump()) << "the control event reached the gripper";

    // 59 more steps, a control each: one second at 0.5 rad/s.
    for (int i = 0; i < 59; ++i) {
        sensors = session.control(message);
    }
    // The step before the loop counts too: 60 steps of 1/60 s at 0.5 rad/s make 0.5 rad.
    EXPECT_NEAR(sensors->angles("arm")[0], 0.5, 1e-6);
}

TEST(ZimoSession, TheValuesFormTakesOneValuePerTargetAndRefusesOtherCounts) {
    Session session;
    auto message = Frames::control();
    auto& arm = (*message.mutable_objects())["arm"];
    // Values are matched to the port's targets by position. The targets are speed and then
    // suction, so the first value is the motor's speed.
    arm.add_values(-0.25);
    arm.add_values(99);  // the gripper switch's place; its value is not used
    session.control(message);
    // No further control is sent for these steps. The motor keeps the last speed it was given, so
    // 60 steps in all at -0.25 rad/s turn the hinge by -0.25 rad.
    session.scene.step(59);
    EXPECT_NEAR(session.scene.real("arm.angle"), -0.25, 1e-6);

    // Without clearing, the new value would be appended to the two old ones. Now the entry holds
    // one value for two targets, which is the count to be refused.
    arm.clear_values();
    arm.add_values(1.0);
    Korvo::Testing::LogCapture log;
    // A refused control still completes the exchange: the request is taken, the scene steps and a
    // reply is read. Only the signal to the joint is dropped.
    session.control(message);
    EXPECT_THAT(log.lines(), testing::Contains("warning|ControlMessage contained 1 values, but target "
                                               "Test.arm.command requires 2 value targets - will not propagate "
                                               "signal!"));
    // The rate is still the -0.25 of the earlier control and not the 1.0 just sent, so the whole
    // entry was ignored rather than applied in part.
    EXPECT_NEAR(session.scene.real("arm.rate"), -0.25, 1e-6) << "nothing was sent to the joint";
}

TEST(ZimoSession, ASensorRequestIsAnsweredAtOnceWithFreshlyMeasuredOutputs) {
    Session session;
    session.scene.step(3);
    // Throws away what the three steps queued, so the angle in the reply has to come from a new
    // measurement and not from leftovers.
    Signals::clearOutputSignals();
    auto sensors = zimo::toSensorMessage(session.request(Frames::sensorRequest()));
    EXPECT_EQ(sensors->simulatedTime(), session.scene.model.simulation->getTimeStamp());
    EXPECT_EQ(sensors->angles("arm").size(), 1u) << "the outputs were measured for the reply";
    Korvo::Testing::LogCapture log;
    // The sensor request has already had its reply, so the output at the end of this step has no
    // request to answer. It is skipped with a warning, and the socket is not used out of turn.
    session.scene.step(1);
    EXPECT_THAT(log.lines(), ElementsAre("warning|Must recv - skipping signal output"));
}

TEST(ZimoSession, AResetRequestCallsTheResetHookAndIsAnsweredWithAReset) {
    // Replaces the adapter's factory for input listeners, so that the adapter works with a
    // listener whose reset hook can be observed.
    struct Host : KorvoZan::ZimoAdapter {
        struct Listener : KorvoZan::ZimoInputListener {
            using ZimoInputListener::ZimoInputListener;
            void resetCallback() override { ++resets; }
            int resets = 0;
        };
        std::shared_ptr<KorvoZan::ZimoInputListener> createZimoInputListener(
            const std::shared_ptr<Korvo::Core::Object>& scene, double step, bool autostep) override {
            // The assignment keeps a second shared reference in the host, through which the test
            // reads the counter after the adapter has received its own.
            return listener = std::make_shared<Listener>(server, scene, step, autostep);
        }
        std::shared_ptr<Listener> listener;
    };
    KorvoZanTest::SignalScene scene(kArmScene);
    KorvoTest::TempTree files;
    // An ipc endpoint is a path in the file system, so a path in a temporary tree gives the test
    // an endpoint of its own.
    const std::string endpoint = "ipc://" + (files / "zimo.ipc").string();
    Host host;
    host.add_listeners(scene.model.simulation.get(), endpoint, scene.model.result.korvo_object(), scene.output.get(),
                       1.0 / 60, false);
    Controller controller(endpoint);
    controller.send(Frames::reset());
    // The frame travels asynchronously, so an early poll may find nothing and return false. The
    // loop polls until a request has been taken, and has no time limit of its own.
    while (!host.manualPreFrame(0.0)) {
    }
    EXPECT_EQ(controller.replyMessage()->messageType(), Wire::ResetMessageType);
    EXPECT_EQ(host.listener->resets, 1);
}

TEST(ZimoSession, AnErrorMessageStopsTheServing) {
    Session session;
    Korvo::Testing::LogCapture log;
    // The frame carries a message kind and no error text; the kind alone is enough to stop the
    // serving.
    session.controller.send(Frames::ofKind(Wire::ErrorMessageType));
    ASSERT_TRUE(session.scene.serve());
    EXPECT_THAT(log.lines(), ElementsAre("error|Got error message - terminating application"));
    EXPECT_FALSE(session.controller.replyWaiting()) << "an error message is never answered";
    EXPECT_FALSE(session.scene.serve(std::chrono::milliseconds(100))) << "a reply stays owed, so nothing more is taken";
}

std::string truncatedControl() {
    auto message = Frames::control();
    for (int i = 0; i < 4; ++i) {
        (*message.mutable_objects())["arm"].add_angles(0.1 * i);
    }
    // Protobuf writes a length in front of each nested message. Cutting five bytes off the end
    // leaves a declared length that runs past the data, so parsing has to fail.
    const std::string bytes = message.SerializeAsString();
    return bytes.substr(0, bytes.size() - 5);
}

// A NaN is a legal protobuf double, so this frame decodes without trouble and is refused only
// later, when the value is checked before being passed on.
std::string notANumber() {
    auto message = Frames::control();
    (*message.mutable_objects())["arm"].add_angularvelocities(std::nan(""));
    return message.SerializeAsString();
}

// The message is well formed, but its only entry is for a robot the scene does not have. The
// expected warning therefore names arm, the robot left without an entry, and not crane.
std::string unknownRobot() {
    auto message = Frames::control();
    (*message.mutable_objects())["crane"].add_angularvelocities(1.0);
    return message.SerializeAsString();
}

// Each request gets its reply or log line, and a sensor request after it is
// served as usual.
TEST(ZimoSession, BadFramesAreAnsweredAndTheNextRequestIsServed) {
    const struct {
        const char* name;
        // Serialised messages may contain zero bytes, which std::string keeps. The frames written
        // as literals in the table must not contain any, since the conversion from a literal stops
        // at the first one.
        std::string frame;
        bool step;  // the reply comes at the end of a step
        Wire::MessageType reply;
        // For an error reply this is matched as a prefix, for other replies as a complete log
        // line. Empty means that only the kind of reply is checked.
        std::string text;  // of an error reply, or a log line
    } cases[] = {
        {"an empty frame, a handshake request by the schema's defaults", "", false, Wire::HandshakeMessageType, ""},
        {"random bytes", "\xff\xff\xff\xff\x01", false, Wire::ErrorMessageType,
         "Sorry, but your message could not be decoded: Malformed message: 5 bytes are not a valid "
         "zimo.protobuf.Message"},
        {"kind 7", "\x08\x07", false, Wire::ErrorMessageType,
         "Sorry, but your message could not be decoded: Serializing not implemented for: messageType: 7\n"},
        {"a truncated control", truncatedControl(), false, Wire::ErrorMessageType,
         "Sorry, but your message could not be decoded: Malformed message"},
        {"a handshake", Frames::ofKind(Wire::HandshakeMessageType), false, Wire::ErrorMessageType,
         "Sorry, but answering your message is not implemented on this server yet"},
        {"a sensor message", Frames::ofKind(Wire::SensorMessageType), false, Wire::ErrorMessageType,
         "Sorry, but answering your message is not implemented on this server yet"},
        {"a control for an unknown robot", unknownRobot(), true, Wire::SensorMessageType,
         "warning|Robot name arm not found in control message, skipping this robot"},
        {"a control value that is not a number", notANumber(), true, Wire::SensorMessageType,
         "warning|ControlMessage for robot arm holds nan, which is not a finite number - will not propagate signal!"},
    };
    // Shared by all cases on purpose: if one bad frame left the server or the socket in a wrong
    // state, the cases after it would fail as well.
    Session session;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Korvo::Testing::LogCapture log;
        auto reply = session.request(c.frame, c.step);
        // Stops the test before the reply is dereferenced below.
        ASSERT_NE(reply, nullptr);
        EXPECT_EQ(reply->messageType(), c.reply);
        if (c.reply == Wire::ErrorMessageType) {
            EXPECT_THAT(errorText(reply), testing::StartsWith(c.text));
        } else if (!c.text.empty()) {
            EXPECT_THAT(log.lines(), testing::Contains(c.text));
        }
        // This exchange needs no step, so it succeeds only if the case before it left no reply
        // owed.
        EXPECT_EQ(session.request(Frames::sensorRequest())->messageType(), Wire::SensorMessageType);
    }
    // Two of the cases did step the scene, with 1.0 for the unknown robot and NaN for arm, so a
    // value that slipped through would show in the rate.
    EXPECT_NEAR(session.scene.real("arm.rate"), 0.0, 1e-12) << "no value reached the joint";
}

TEST(ZimoSession, ARequestOfSeveralFramesIsAnsweredWithAnError) {
    Session session;
    // The sndmore flag marks this as the first part of a message that the next send completes. The
    // server receives both parts together, as one request of two frames.
    session.controller.socket.send(zmq::str_buffer("first"), zmq::send_flags::sndmore);
    session.controller.send(Frames::sensorRequest());
    ASSERT_TRUE(session.scene.serve());
    EXPECT_THAT(errorText(session.controller.replyMessage()),
                testing::StartsWith("Sorry, but your message could not be read: Malformed message: 2 frames"));
    // Shows that both frames were consumed: a second frame left behind would be read as the next
    // request or upset the order of receiving and replying.
    EXPECT_EQ(session.request(Frames::sensorRequest())->messageType(), Wire::SensorMessageType);
}

TEST(ZimoSession, ASecondRequestBeforeTheReplyIsRefusedByTheControllersSocket) {
    Session session;
    auto control = Frames::control();
    (*control.mutable_objects())["arm"].add_angularvelocities(1.0);
    session.controller.send(control.SerializeAsString());
    ASSERT_TRUE(session.scene.serve());
    // A ZeroMQ request socket must alternate strictly between sending and receiving. The second
    // send fails in the controller itself, so the server never sees it.
    EXPECT_THROW(session.controller.send(Frames::sensorRequest()), zmq::error_t);
    session.scene.step(1);
    // The failed send does not disturb the exchange under way: the first request still gets its
    // reply once the step ends, and the socket can then send again.
    EXPECT_EQ(session.controller.replyMessage()->messageType(), Wire::SensorMessageType);
    EXPECT_EQ(session.request(Frames::handshakeInit())->messageType(), Wire::HandshakeMessageType);
}

// Requests that need a scene, a callback or an output listener that is not
// there get the error reply and a log line.
TEST(ZimoSession, WhatIsMissingToServeARequestIsAnsweredWithAnError) {
    KorvoZanTest::SignalScene scene(kArmScene);
    KorvoTest::TempTree files;
    const std::string endpoint = "ipc://" + (files / "zimo.ipc").string();
    auto server = std::make_shared<zimo::Server>();
    server->bind(endpoint);
    // Built directly on a bound server, without an adapter and with a null scene, so that each
    // missing part can be tested by itself.
    KorvoZan::ZimoInputListener listener(server, nullptr, 1.0 / 60, false);
    Controller controller(endpoint);
    auto ask = [&](const std::string& frame) {
        controller.send(frame);
        while (!listener.preFrame(0.0)) {
        }
        return errorText(controller.replyMessage());
    };
    Korvo::Testing::LogCapture log;
    EXPECT_EQ(ask(Frames::handshakeInit()), "Sorry, but no scene is loaded on this server");
    // Without a scene there is no step to wait for, so this control request is answered at once,
    // unlike those in the other tests.
    EXPECT_EQ(ask(Frames::control().SerializeAsString()), "Sorry, but no scene is loaded on this server");
    EXPECT_EQ(ask(Frames::sensorRequest()), "Sorry, but this server has no sensor values to send");
    // Taking the callback away gives a different text from the line above, where the listener
    // still had the state it was constructed with.
    listener.setSensorRequestCallback(nullptr);
    EXPECT_EQ(ask(Frames::sensorRequest()), "Sorry, but this server cannot answer sensor requests");
    // Each of the four requests above logged exactly one error besides sending its reply.
    EXPECT_EQ(log.errors().size(), 4u);

    // An adapter whose output signal listener is gone.
    KorvoTest::TempTree otherFiles;
    // The first endpoint is still bound by the server above, so the adapter needs a different one.
    const std::string otherEndpoint = "ipc://" + (otherFiles / "zimo.ipc").string();
    KorvoZan::ZimoAdapter adapter;
    {
        // This counted reference lasts only until the end of the block, while the adapter is
        // handed the plain pointer. The request after the block therefore meets an adapter whose
        // output listener no longer exists.
        KorvoZan::OutputSignalListenerRef outputs =
            new KorvoZan::OutputSignalListener(scene.model.result.assembly(), scene.model.result.korvo_object());
        adapter.add_listeners(scene.model.simulation.get(), otherEndpoint, scene.model.result.korvo_object(),
                              outputs.get(), 1.0 / 60, false);
    }
    Controller other(otherEndpoint);
    other.send(Frames::sensorRequest());
    while (!adapter.manualPreFrame(0.0)) {
    }
    EXPECT_EQ(errorText(other.replyMessage()),
              "Sorry, but this server has no output listener to answer sensor requests");
    EXPECT_THAT(log.errors(),
                testing::Contains("No output signal listener to answer the sensor request - replying with error message"));
}

// The robot input signal that a control request queued.
std::shared_ptr<Korvo::Robotics::Signals::RobotInputSignal> queuedFrame(Session& session,
                                                                        const Wire::ControlMessage& message) {
    // Takes the request but does not step, so the signal can be popped before a step would apply
    // it. The reply is still owed afterwards, and a caller that goes on using the session has to
    // step and read it.
    session.controller.send(message.SerializeAsString());
    EXPECT_TRUE(session.scene.serve());
    const auto queued = Signals::popInputSignals();
    EXPECT_EQ(queued.size(), 1u);
    // Reading the front of an empty queue would be undefined, hence the check. Null comes back for
    // an empty queue as well as for a signal of another class, so callers test for it first.
    return queued.empty() ? nullptr
                          : std::dynamic_pointer_cast<Korvo::Robotics::Signals::RobotInputSignal>(queued.front());
}

std::vector<std::string> valueClasses(const Korvo::Robotics::Signals::RobotInputSignal& frame) {
    std::vector<std::string> out;
    for (const auto& value : frame.values()) {
        // Joins the last name in the value's type list with the number. std::to_string prints six
        // decimals, so 0.1 becomes "0.100000".
        out.push_back(value->getTypeList().back() + " " + std::to_string(value->value()));
    }
    return out;
}

TEST(ZimoSession, BothControlFormsFillTheRobotsCommandFrameInTargetOrder) {
    Session session(mixedRobot("[rest, suction, push]"));
    auto message = Frames::control();
    auto& robot = (*message.mutable_objects())["Test"];
    // One value per target: 0.1 for rest, 0.0 in the place of suction and 0.3 for push. The middle
    // one is skipped, so the frame holds two values, and the switch takes its state from the
    // control event instead.
    for (const double value : {0.1, 0.0, 0.3}) {
        robot.add_values(value);
    }
    (*robot.mutable_controlevents())["suction"] = true;
    auto frame = queuedFrame(session, message);
    ASSERT_NE(frame, nullptr);
    EXPECT_THAT(valueClasses(*frame), ElementsAre("Korvo::Physics::Signals::AngleValue 0.100000",
                                                  "Korvo::Physics::Signals::Torque1DValue 0.300000"));
    EXPECT_THAT(frame->control_events(), ElementsAre(true));
    // Finishes the exchange that queuedFrame left open: the step sends the owed reply and the next
    // line takes it. The signal queues are reached through static functions, so they are not
    // separate for each session.
    session.scene.step(1);
    session.controller.reply();

    // The per-kind form, with one angle for two angle targets.
    Session perKind(mixedRobot("[rest, push, rest]"));
    auto lists = Frames::control();
    auto& entry = (*lists.mutable_objects())["Test"];
    entry.add_angles(0.2);
    entry.add_torques(-1);
    Korvo::Testing::LogCapture log;
    frame = queuedFrame(perKind, lists);
    ASSERT_NE(frame, nullptr);
    EXPECT_THAT(valueClasses(*frame), ElementsAre("Korvo::Physics::Signals::AngleValue 0.200000",
                                                  "Korvo::Physics::Signals::Torque1DValue -1.000000"));
    // This port has no gripper switch among its targets, so there is no event to report.
    EXPECT_TRUE(frame->control_events().empty());
    EXPECT_THAT(log.lines(), testing::Contains("warning|Not enough angles in control message for robot Test"));
}

TEST(ZimoSession, TheAdapterOpensTheServerOnceAndServesTheNewestListeners) {
    // The scene, and the same reloaded in a new simulation.
    KorvoZanTest::SignalScene scene(kArmScene);
    KorvoZanTest::SignalScene reloaded(kArmScene);
    KorvoTest::TempTree files;
    const std::string endpoint = "ipc://" + (files / "zimo.ipc").string();
    KorvoZan::ZimoAdapter adapter;
    // Before any listeners are added, polling is allowed and simply reports that nothing was
    // taken.
    EXPECT_FALSE(adapter.manualPreFrame(0.0));
    const auto object = scene.model.result.korvo_object();
    Korvo::Testing::LogCapture log;
    // The time step differs from the 0.5 of the second call, so the handshake at the end can tell
    // which of the two calls it came from.
    adapter.add_listeners(scene.model.simulation.get(), endpoint, object, scene.output.get(), 0.01, false);
    EXPECT_THAT(log.lines(), ElementsAre("info|Zimo is listening on " + endpoint));

    // The reload, with a reset pending.
    adapter.sendResetMessage();
    EXPECT_TRUE(adapter.willSendResetMessage());
    adapter.add_listeners(reloaded.model.simulation.get(), endpoint, reloaded.model.result.korvo_object(),
                          reloaded.output.get(), 0.5, false);
    // The pending reset has left the adapter but is not lost: the first sensor request below is
    // answered with it.
    EXPECT_FALSE(adapter.willSendResetMessage());
    // The capture has been running since before the first call, so a single line in total means
    // the second call did not announce a new server.
    EXPECT_EQ(log.lines().size(), 1u) << "no second socket";

    Controller controller(endpoint);
    auto ask = [&](const std::string& frame) {
        controller.send(frame);
        while (!adapter.manualPreFrame(reloaded.model.simulation->getTimeStamp())) {
        }
        return controller.replyMessage();
    };
    // The reset takes the place of the sensor values once. The same request after the steps below
    // gets a normal sensor reply.
    EXPECT_EQ(ask(Frames::sensorRequest())->messageType(), Wire::ResetMessageType)
        << "the new output listener sends the pending reset";
    // Only the reloaded scene is stepped. The first one stays at its starting time, so the time
    // stamp in the reply shows which simulation was measured.
    reloaded.step(2);
    auto sensors = zimo::toSensorMessage(ask(Frames::sensorRequest()));
    EXPECT_EQ(sensors->simulatedTime(), reloaded.model.simulation->getTimeStamp());
    EXPECT_EQ(sensors->angles("arm")[0], reloaded.real("arm.angle")) << "measured by the newest listener";
    EXPECT_EQ(zimo::toHandshakeMessage(ask(Frames::handshakeInit()))->simulationSettings().timeStep, 0.01)
        << "the time step of the first call";
}

}  // namespace
