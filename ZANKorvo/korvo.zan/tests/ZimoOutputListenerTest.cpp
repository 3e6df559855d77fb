// The remote-control output listener: one reply when one is owed, a reset
// instead of sensor values while a reset is pending, and sensor messages
// keyed by short robot and sensor names.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "bundles/Math/Math.h"
#include "bundles/Robotics/Robotics.h"
#include "korvo.runtime/tests/LogCapture.h"
#include "korvo.zan/remote/ZimoOutputListener.h"
#include "korvo.zan/tests/ZimoFixture.h"

namespace {

using KorvoZan::Signals;
using KorvoZanTest::Controller;
using testing::ElementsAre;
namespace Values = Korvo::Physics::Signals;
namespace Frames = KorvoZanTest::Frames;

// A server on an endpoint of its own, a controller, and an output listener.
struct Replies {
    // Builds the path from `files`, which must therefore be declared above `endpoint`: members are
    // initialised in the order of their declaration.
    Replies() : endpoint("ipc://" + (files / "zimo.ipc").string()) {
        // The controller has already called connect when this body runs. ZeroMQ accepts that order
        // and completes the connection once the endpoint is bound.
        server->bind(endpoint);
        // The listener shares this server, so the request taken in ask() is the one its next
        // output answers.
        listener = new KorvoZan::ZimoOutputListener(server);
    }
    // The controller asks; the server takes the request and owes a reply.
    void ask() {
        // A request socket must alternate between sending and receiving, so each ask() has to be
        // followed by a reply() before the next one.
        controller.send(Frames::sensorRequest());
        // The frame arrives through ZeroMQ's background threads, so receive is polled until it
        // reports that a request was taken.
        while (!server->receive(false)) {
        }
    }

    KorvoZanTest::EmptySignalQueues emptyQueues;
    KorvoTest::TempTree files;
    std::string endpoint;
    std::shared_ptr<zimo::Server> server = std::make_shared<zimo::Server>();
    // Connects while the members are being initialised, so it has to stay below `endpoint`.
    Controller controller{endpoint};
    KorvoZan::ZimoOutputListenerRef listener;
};

TEST(ZimoOutputListener, SendsOnlyTheOwedReplyAndAResetWhileOneIsPending) {
    Replies replies;
    EXPECT_EQ(replies.listener->getMask(), zanSDK::StepEventListener::LAST_STEP);
    EXPECT_EQ(replies.listener->getName().str(), "ZimoOutputListener");
    Korvo::Testing::LogCapture log;
    // Nobody has asked yet, so the reset can only be noted as pending. The last() below must then
    // skip its output with a warning and keep the reset for later.
    replies.listener->sendResetMessage();
    replies.listener->last(0.5);
    replies.listener->post(0.5);
    EXPECT_THAT(log.lines(), ElementsAre("warning|Must recv - skipping signal output", "warning|::post(0.5)"));
    // Waits up to 50 ms for a frame, so a reply sent by mistake has time to arrive.
    EXPECT_FALSE(replies.controller.replyWaiting());

    // The one reply now owed is spent on the pending reset, and the sensor values of this step are
    // not sent.
    replies.ask();
    replies.listener->last(0.5);
    EXPECT_EQ(replies.controller.reply(), std::string("\x08\x04", 2)) << "the pending reset went out";
    // The reset is used up by now, so the second request gets an ordinary sensor message with the
    // time passed to last(), 0.75.
    replies.ask();
    replies.listener->last(0.75);
    zimo::protobuf::SensorMessage empty;
    empty.set_messagetype(zimo::protobuf::SensorMessageType);
    empty.mutable_simvars()->set_simulatedtime(0.75);
    // Comparing serialized bytes also rules out any extra field, such as an empty robot entry.
    EXPECT_EQ(replies.controller.reply(), empty.SerializeAsString()) << "no robot signal: the time alone";
}

std::shared_ptr<Values::Value> position(double x) { return Values::Position3DValue::create(Korvo::Math::Vec3::fromXYZ(x, 0, 0)); }

// A scene whose robot `arm` has the output `arm.state`, with more members.
std::shared_ptr<Korvo::Core::Object> robotScene(const std::string& more = "") {
    // `more` is appended straight after Scene's last member, so its lines need the same four-space
    // indent and a newline at the end.
    auto [scene, errors] = KorvoZan::parse_and_evaluate_string(std::string(KORVO_SOURCE_DIR) + "/bundles",
                                                              "Arm is Robotics.Robots.Robot:\n"
                                                              "    state is Robotics.Signals.RobotOutput\n"
                                                              "Scene is Physics3D.System:\n"
                                                              "    arm is Arm\n" + more,
                                                              "Scene");
    // Any load error gives null, which the tests assert on before they look up members.
    return errors.empty() ? scene : nullptr;
}

TEST(ZimoOutputListener, RobotsAndSensorsAreSentUnderTheirShortNames) {
    // `stray` sits directly in the scene, so no robot encloses it.
    const auto scene = robotScene("    stray is Robotics.Signals.RobotOutput\n");
    ASSERT_NE(scene, nullptr);
    const auto state = std::dynamic_pointer_cast<Values::Output>(scene->getObject("arm.state"));
    const auto stray = std::dynamic_pointer_cast<Values::Output>(scene->getObject("stray"));
    using Korvo::Robotics::Signals::SensorValues;
    // The robot's full name and a dot are cut from the front: "Scene.arm.wrist" becomes "wrist".
    // "elsewhere" lacks that prefix and "Scene.arm" has nothing after it, so both stay whole. In
    // "mixed" the force has no field to go to and only the angle remains.
    const auto sensors = std::vector<std::shared_ptr<SensorValues>>{
        SensorValues::create("Scene.arm.wrist", {Values::AngleValue::create(0.25)}),
        SensorValues::create("elsewhere", {position(1)}),
        SensorValues::create("Scene.arm", {Values::Torque1DValue::create(3)}),
        SensorValues::create("Scene.arm.mixed", {Values::Force1DValue::create(2), Values::AngleValue::create(0.5)})};
    // Position and RPY are sent as the robot's own pose; the velocity between them is dropped with
    // a warning, and must not stop the RPY after it.
    const std::vector<std::shared_ptr<Values::Value>> objects{
        position(2), Values::Velocity3DValue::create(Korvo::Math::Vec3::fromXYZ(0, 0, 1)),
        Values::RPYvalue::create(Korvo::Math::Vec3::fromXYZ(0.1, 0.2, 0.3))};
    Replies replies;
    Signals::sendOutputSignal(Korvo::Robotics::Signals::RobotOutputSignal::create({}, {}, {}, objects, sensors, state));
    Signals::sendOutputSignal(Korvo::Robotics::Signals::RobotOutputSignal::create({}, {}, {}, {}, {}, stray));
    // Two signals now name `stray`, yet the log expected below has a single line about it.
    Signals::sendOutputSignal(Values::ValueOutputSignal::fromAngle(1, stray));
    // Begins after the signals are queued, so the lines checked come from answering the request.
    Korvo::Testing::LogCapture log;
    replies.ask();
    replies.listener->last(1.5);
    auto sensor = zimo::toSensorMessage(replies.controller.replyMessage());
    EXPECT_EQ(sensor->simulatedTime(), 1.5);
    EXPECT_EQ(sensor->sensorDouble("arm", "wrist", 0), 0.25);
    EXPECT_EQ(sensor->sensorVec3("arm", "elsewhere", 0), (std::array<double, 3>{1, 0, 0}));
    EXPECT_EQ(sensor->sensorDouble("arm", "Scene.arm", 0), 3) << "a sensor named like its robot keeps its name";
    // The unsupported force is left out, not replaced by a placeholder, so the list shrinks from
    // two values to one.
    EXPECT_EQ(sensor->sensor("arm", "mixed").size(), 1u);
    EXPECT_EQ(sensor->objectPosition("arm"), (std::array<double, 3>{2, 0, 0}));
    EXPECT_EQ(sensor->objectRPY("arm"), (std::array<double, 3>{0.1, 0.2, 0.3}));
    // The signal's first three lists were empty, so the robot is present with no angles. For
    // `stray` there is no entry at all, and the same call throws.
    EXPECT_THAT(sensor->angles("arm"), ElementsAre());
    EXPECT_THROW(sensor->angles("stray"), std::out_of_range) << "a signal outside a robot sends nothing";
    EXPECT_THAT(log.lines(),
                ElementsAre(testing::StartsWith("warning|Ignoring object_value "),
                            "warning|Unknown Sensor Value type for Scene.arm.mixed - skipping",
                            "warning|Scene.stray is not in a Robot - it will be ignored"));
}

// The value a sensor entry carries, or the first component of its vector.
double firstNumberOf(const zimo::protobuf::SensorMessage::Sensor& sensor) {
    using Sensor = zimo::protobuf::SensorMessage::Sensor;
    switch (sensor.value_case()) {
    case Sensor::kAngularVelocity1D: return sensor.angularvelocity1d();
    case Sensor::kAngle: return sensor.angle();
    case Sensor::kTorque1D: return sensor.torque1d();
    case Sensor::kPosition: return sensor.position().arr(0);
    case Sensor::kRpy: return sensor.rpy().arr(0);
    case Sensor::kAngularAcceleration3D: return sensor.angularacceleration3d().arr(0);
    case Sensor::kAcceleration3D: return sensor.acceleration3d().arr(0);
    case Sensor::kAngularVelocity3D: return sensor.angularvelocity3d().arr(0);
    case Sensor::kVelocity3D: return sensor.velocity3d().arr(0);
    // The values sent are 1 to 9, so -1 can match none of them, and a field without a case here
    // fails the comparison.
    default: return -1;
    }
}

// Every sendable value class goes into its own field of the sensor, in a
// second reply as in the first.
TEST(ZimoOutputListener, EachSensorValueClassIsSentInItsOwnField) {
    const auto scene = robotScene();
    ASSERT_NE(scene, nullptr);
    const auto state = std::dynamic_pointer_cast<Values::Output>(scene->getObject("arm.state"));
    // Puts the number in the first component, where firstNumberOf reads it back.
    const auto v = [](double x) { return Korvo::Math::Vec3::fromXYZ(x, 0, 0); };
    using Korvo::Robotics::Signals::SensorValues;
    // Each value carries its place in the list counted from 1, so a value that lands in the wrong
    // place or field shows up by its number.
    const auto sensors = std::vector<std::shared_ptr<SensorValues>>{SensorValues::create(
        "Scene.arm.all",
        {Values::AngularVelocity1DValue::create(1), Values::AngleValue::create(2), Values::Torque1DValue::create(3),
         Values::Position3DValue::create(v(4)), Values::RPYvalue::create(v(5)),
         Values::AngularAcceleration3DValue::create(v(6)), Values::Acceleration3DValue::create(v(7)),
         Values::AngularVelocity3DValue::create(v(8)), Values::Velocity3DValue::create(v(9))})};
    using Sensor = zimo::protobuf::SensorMessage::Sensor;
    // Must keep the order of the values above. A new value class needs an entry in both lists and
    // a case in firstNumberOf.
    const std::vector<Sensor::ValueCase> fields{Sensor::kAngularVelocity1D,     Sensor::kAngle,
                                                Sensor::kTorque1D,              Sensor::kPosition,
                                                Sensor::kRpy,                   Sensor::kAngularAcceleration3D,
                                                Sensor::kAcceleration3D,        Sensor::kAngularVelocity3D,
                                                Sensor::kVelocity3D};
    Replies replies;
    // The second round catches anything carried over from the first message, such as 18 values
    // where 9 are due.
    for (int reply = 0; reply < 2; ++reply) {
        // Removes the previous round's signal, so each reply is built from exactly one.
        Signals::clearOutputSignals();
        Signals::sendOutputSignal(Korvo::Robotics::Signals::RobotOutputSignal::create({}, {}, {}, {}, sensors, state));
        replies.ask();
        replies.listener->last(1.0);
        zimo::protobuf::SensorMessage message;
        ASSERT_TRUE(message.ParseFromString(replies.controller.reply()));
        const auto& sent = message.objects().at("arm").sensors().at("all").sensor();
        // Has to be an assertion that stops the test, because the loop below indexes `fields` by
        // the number of values sent.
        ASSERT_EQ(sent.size(), int(fields.size())) << "reply " << reply;
        for (int i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(sent[i].value_case(), fields[i]) << "value " << i << ", reply " << reply;
            // Value 0 must read 1, value 8 must read 9.
            EXPECT_EQ(firstNumberOf(sent[i]), i + 1) << "value " << i;
        }
    }
}

}  // namespace
