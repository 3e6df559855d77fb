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
    Replies() : endpoint("ipc://" + (files / "zimo.ipc").string()) {
        server->bind(endpoint);
        listener = new KorvoZan::ZimoOutputListener(server);
    }
    // The controller asks; the server takes the request and owes a reply.
    void ask() {
        controller.send(Frames::sensorRequest());
        while (!server->receive(false)) {
        }
    }

    KorvoZanTest::EmptySignalQueues emptyQueues;
    KorvoTest::TempTree files;
    std::string endpoint;
    std::shared_ptr<zimo::Server> server = std::make_shared<zimo::Server>();
    Controller controller{endpoint};
    KorvoZan::ZimoOutputListenerRef listener;
};

TEST(ZimoOutputListener, SendsOnlyTheOwedReplyAndAResetWhileOneIsPending) {
    Replies replies;
    EXPECT_EQ(replies.listener->getMask(), zanSDK::StepEventListener::LAST_STEP);
    EXPECT_EQ(replies.listener->getName().str(), "ZimoOutputListener");
    Korvo::Testing::LogCapture log;
    replies.listener->sendResetMessage();
    replies.listener->last(0.5);
    replies.listener->post(0.5);
    EXPECT_THAT(log.lines(), ElementsAre("warning|Must recv - skipping signal output", "warning|::post(0.5)"));
    EXPECT_FALSE(replies.controller.replyWaiting());

    replies.ask();
    replies.listener->last(0.5);
    EXPECT_EQ(replies.controller.reply(), std::string("\x08\x04", 2)) << "the pending reset went out";
    replies.ask();
    replies.listener->last(0.75);
    zimo::protobuf::SensorMessage empty;
    empty.set_messagetype(zimo::protobuf::SensorMessageType);
    empty.mutable_simvars()->set_simulatedtime(0.75);
    EXPECT_EQ(replies.controller.reply(), empty.SerializeAsString()) << "no robot signal: the time alone";
}

std::shared_ptr<Values::Value> position(double x) { return Values::Position3DValue::create(Korvo::Math::Vec3::fromXYZ(x, 0, 0)); }

TEST(ZimoOutputListener, RobotsAndSensorsAreSentUnderTheirShortNames) {
    auto [scene, errors] = KorvoZan::parse_and_evaluate_string(std::string(KORVO_SOURCE_DIR) + "/bundles",
                                                              "Arm is Robotics.Robots.Robot:\n"
                                                              "    state is Robotics.Signals.RobotOutput\n"
                                                              "Scene is Physics3D.System:\n"
                                                              "    arm is Arm\n"
                                                              "    stray is Robotics.Signals.RobotOutput\n",
                                                              "Scene");
    ASSERT_TRUE(errors.empty());
    const auto state = std::dynamic_pointer_cast<Values::Output>(scene->getObject("arm.state"));
    const auto stray = std::dynamic_pointer_cast<Values::Output>(scene->getObject("stray"));
    using Korvo::Robotics::Signals::SensorValues;
    const auto sensors = std::vector<std::shared_ptr<SensorValues>>{
        SensorValues::create("Scene.arm.wrist", {Values::AngleValue::create(0.25)}),
        SensorValues::create("elsewhere", {position(1)}),
        SensorValues::create("Scene.arm", {Values::Torque1DValue::create(3)}),
        SensorValues::create("Scene.arm.mixed", {Values::Force1DValue::create(2), Values::AngleValue::create(0.5)})};
    const std::vector<std::shared_ptr<Values::Value>> objects{
        position(2), Values::Velocity3DValue::create(Korvo::Math::Vec3::fromXYZ(0, 0, 1)),
        Values::RPYvalue::create(Korvo::Math::Vec3::fromXYZ(0.1, 0.2, 0.3))};
    Replies replies;
    Signals::sendOutputSignal(Korvo::Robotics::Signals::RobotOutputSignal::create({}, {}, {}, objects, sensors, state));
    Signals::sendOutputSignal(Korvo::Robotics::Signals::RobotOutputSignal::create({}, {}, {}, {}, {}, stray));
    Signals::sendOutputSignal(Values::ValueOutputSignal::fromAngle(1, stray));
    Korvo::Testing::LogCapture log;
    replies.ask();
    replies.listener->last(1.5);
    auto sensor = zimo::toSensorMessage(replies.controller.replyMessage());
    EXPECT_EQ(sensor->simulatedTime(), 1.5);
    EXPECT_EQ(sensor->sensorDouble("arm", "wrist", 0), 0.25);
    EXPECT_EQ(sensor->sensorVec3("arm", "elsewhere", 0), (std::array<double, 3>{1, 0, 0}));
    EXPECT_EQ(sensor->sensorDouble("arm", "Scene.arm", 0), 3) << "a sensor named like its robot keeps its name";
    EXPECT_EQ(sensor->sensor("arm", "mixed").size(), 1u);
    EXPECT_EQ(sensor->objectPosition("arm"), (std::array<double, 3>{2, 0, 0}));
    EXPECT_EQ(sensor->objectRPY("arm"), (std::array<double, 3>{0.1, 0.2, 0.3}));
    EXPECT_THAT(sensor->angles("arm"), ElementsAre());
    EXPECT_THROW(sensor->angles("stray"), std::out_of_range) << "a signal outside a robot sends nothing";
    EXPECT_THAT(log.lines(),
                ElementsAre(testing::StartsWith("warning|Ignoring object_value "),
                            "warning|Unknown Sensor Value type for Scene.arm.mixed - skipping",
                            "warning|Scene.stray is not in a Robot - it will be ignored"));
}

}  // namespace
