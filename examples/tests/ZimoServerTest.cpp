// The example server end to end: a session of the robot arm example on a
// loopback endpoint, served in lock-step while a real controller in another
// thread hand-shakes, drives the joints for 200 steps, asks for sensors,
// resets and ends the session with an error message.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include <zmq.hpp>

#include "LockStepServer.h"
#include "tests/ZimoTestController.h"
#include "zimo/HandshakeMessage.h"
#include "zimo/MessageSerializer.h"
#include "zimo/SensorMessage.h"

namespace {

using KorvoExamplesTest::Controller;
using KorvoExamplesTest::ofKind;
using testing::ElementsAre;
namespace Wire = zimo::protobuf;

// Runs the server in the test's own thread and a controller in a second one, which share the
// running flag and a Seen record. startServer finds a port and hands the endpoint back;
// runController then plays the session as a chain of blocking requests and stores the replies in
// Seen. The test body reads Seen only after the join, so the record needs no lock. The order of
// the requests matters, as the checks compare each stage with the one before.
const std::string model = std::string(KORVO_SOURCE_DIR) + "/examples/models/robot_arm.korvo";
const std::string bundles = std::string(KORVO_SOURCE_DIR) + "/bundles";

// A loopback endpoint on a port that was free a moment ago.
std::string freeLoopbackEndpoint() {
    // Both objects are destroyed on return, which gives the port up so that the server can bind
    // it.
    zmq::context_t context;
    zmq::socket_t probe(context, zmq::socket_type::rep);
    // The wildcard leaves the choice of port to the system; last_endpoint then gives the address
    // with the chosen number in it.
    probe.bind("tcp://127.0.0.1:*");
    return probe.get(zmq::sockopt::last_endpoint);
}

// The server on a free loopback port; a port taken in between is tried again.
std::unique_ptr<KorvoExamples::LockStepServer> startServer(std::string& endpoint) {
    // Left only by the return or the rethrow: attempt counts from 0, so the fifth runtime_error
    // goes to the caller. The endpoint is written anew each time and ends as the one the server
    // was built with.
    for (int attempt = 0;; ++attempt) {
        endpoint = freeLoopbackEndpoint();
        try {
            return std::make_unique<KorvoExamples::LockStepServer>(model, bundles, endpoint);
        } catch (const std::runtime_error&) {
            if (attempt == 4) {
                throw;
            }
        }
    }
}

// In rad/s, in the order joint1 to joint6. The test multiplies the same entries by the elapsed
// time to get the angles it expects.
const double speeds[] = {0.2, -0.1, 0.15, 0.3, -0.2, 0.25};

std::string jointSpeeds() {
    Wire::ControlMessage control;
    control.set_messagetype(Wire::ControlMessageType);
    auto& arm = (*control.mutable_objects())["arm"];
    for (const double speed : speeds) {
        arm.add_angularvelocities(speed);
    }
    (*arm.mutable_controlevents())["suction"] = true;
    return control.SerializeAsString();
}

// What the controller saw, checked after both threads are done.
struct Seen {
    std::unique_ptr<zimo::HandshakeMessage> handshake;
    std::unique_ptr<zimo::SensorMessage> lastSensors;
    std::unique_ptr<zimo::SensorMessage> requested;
    std::unique_ptr<zimo::Message> reset;
    std::unique_ptr<zimo::SensorMessage> afterReset;
    // Null is the expected outcome here: the wait for a reply runs out.
    std::unique_ptr<zimo::Message> afterError;
    int roundTrips = 0;
};

// A request socket has to receive a reply before it may send again, so the error message, which
// gets none, must come last.
void runController(const std::string& endpoint, Seen& seen) {
    Controller controller(endpoint);
    seen.handshake = zimo::toHandshakeMessage(controller.request(ofKind(Wire::HandshakeInitMessageType)));
    const std::string control = jointSpeeds();
    for (int step = 0; step < 200; ++step) {
        seen.lastSensors = zimo::toSensorMessage(controller.request(control));
        ++seen.roundTrips;
    }
    seen.requested = zimo::toSensorMessage(controller.request(ofKind(Wire::SensorRequestMessageType)));
    seen.reset = controller.request(ofKind(Wire::ResetMessageType));
    seen.afterReset = zimo::toSensorMessage(controller.request(ofKind(Wire::SensorRequestMessageType)));
    // A short wait instead of the default ten seconds, since the test sits through the whole of
    // it.
    seen.afterError = controller.request(ofKind(Wire::ErrorMessageType), 300);
}

TEST(ZimoServer, AControllerDrivesTheRobotArmInLockStepUntilItSendsAnError) {
    std::string endpoint;
    auto server = startServer(endpoint);
    std::atomic<bool> running{true};
    Seen seen;
    std::thread controller([&] {
        try {
            // An exception that left the thread function would terminate the test program. It is
            // recorded as a failure instead, and the flag given to serve is cleared because no
            // error message will come to end the session.
            runController(endpoint, seen);
        } catch (const std::exception& error) {
            ADD_FAILURE() << "the controller failed: " << error.what();
            running = false;
        }
    });
    server->serve(running);
    controller.join();
    EXPECT_TRUE(server->stopped()) << "the error message ended the serving";

    ASSERT_NE(seen.handshake, nullptr);
    const auto& handshake = *seen.handshake;
    EXPECT_THAT(handshake.objects(), ElementsAre("arm"));
    EXPECT_EQ(handshake.controlType(), zimo::AngularVelocity1D);
    EXPECT_THAT(handshake.controlsInOrder("arm"),
                ElementsAre("joint1", "joint2", "joint3", "joint4", "joint5", "joint6"));
    EXPECT_EQ(handshake.jointSensorsInOrder("arm").size(), 12u);
    EXPECT_EQ(handshake.jointSensorsInOrder("arm")[0], "Workcell.arm.joint1.angle_output");
    EXPECT_THAT(handshake.objectSensors("arm"), ElementsAre(zimo::Position));
    EXPECT_THAT(handshake.sensors("arm", "Workcell.arm.tool"), ElementsAre(zimo::Position, zimo::RPY));
    EXPECT_THAT(handshake.controlEvents("arm"), ElementsAre("suction"));

    // 200 steps, one per control: each joint has turned at its speed.
    ASSERT_EQ(seen.roundTrips, 200);
    const double h = 1.0 / 60;
    // 200 steps of 1/60 s make about 3.333 s.
    EXPECT_NEAR(seen.lastSensors->simulatedTime(), 200 * h, 1e-9);
    const auto angles = seen.lastSensors->angles("arm");
    ASSERT_EQ(angles.size(), 6u);
    for (int joint = 0; joint < 6; ++joint) {
        // For joint4, 0.3 rad/s over 3.333 s gives 1.0 rad.
        EXPECT_NEAR(angles[joint], speeds[joint] * 200 * h, 1e-3) << "joint " << joint + 1;
    }
    EXPECT_EQ(seen.lastSensors->sensor("arm", "tool").size(), 2u);

    ASSERT_NE(seen.requested, nullptr);
    // Compared exactly, as even a single step would add 1/60 s.
    EXPECT_EQ(seen.requested->simulatedTime(), seen.lastSensors->simulatedTime()) << "answered without a step";
    ASSERT_NE(seen.reset, nullptr);
    EXPECT_EQ(seen.reset->messageType(), Wire::ResetMessageType);
    EXPECT_EQ(server->resets(), 1);
    EXPECT_EQ(seen.afterReset->simulatedTime(), 0.0) << "the model was loaded afresh";
    EXPECT_THAT(seen.afterReset->angles("arm"), testing::Each(0.0));
    EXPECT_EQ(seen.afterError, nullptr) << "an error message is never answered";
}

}  // namespace
