// Building handshakes and error messages, and reading them back.

#include "zimo/AddHandshakeSensorBuilder.h"
#include "zimo/ErrorMessageBuilder.h"
#include "zimo/HandshakeMessageBuilderImpl.h"
#include "zimo/MessageSerializer.h"

#include <gtest/gtest.h>


namespace zimo {
namespace {

using Types = std::vector<ValueType>;
using Names = std::vector<std::string>;

// Builds handshakes with the fluent builder and compares what the accessors return with what was
// put in. Where the wire form matters, roundTrip encodes the message, decodes the bytes by kind
// and narrows the result to a handshake, so the accessors read only what survived encoding. The
// cases on absent names and on misuse read the built message directly, since they concern lookups
// and the builder's own state. Error messages get a shorter check of their text and of their
// builder after build.
std::unique_ptr<HandshakeMessage> roundTrip(std::unique_ptr<HandshakeMessage> message) {
    return toHandshakeMessage(MessageSerializer().fromBytes(message->serializeToBytes()));
}

TEST(HandshakeMessage, BuilderFillsEveryListOfARobot) {
    Types objectSensors = {Position, RPY};
    auto builder = HandshakeMessageBuilderImpl::builder();
    builder->withControlType(Angle)->withSimulationSettings({0.01});
    builder->withRobot("arm")
        ->withControlsInOrder({"j1", "j2"})
        ->withControlTypesInOrder({Angle, Torque1D})
        ->withJointSensors({Angle, Angle})
        ->withJointSensorsInOrder({"s1", "s2"})
        ->withObjectSensors(objectSensors)
        ->withSensor("tip")
        ->withTypesInOrder({Force3D, Activated})
        ->withControlEvent("grip", Activated);
    auto message = roundTrip(builder->build());

    EXPECT_EQ(message->messageType(), protobuf::HandshakeMessageType);
    EXPECT_EQ(message->controlType(), Angle);
    EXPECT_EQ(message->simulationSettings().timeStep, 0.01);
    EXPECT_EQ(message->objects(), Names{"arm"});
    EXPECT_EQ(message->controlsInOrder("arm"), (Names{"j1", "j2"}));
    EXPECT_EQ(message->controlTypesInOrder("arm"), (Types{Angle, Torque1D}));
    EXPECT_EQ(message->jointSensors("arm"), (Types{Angle, Angle}));
    EXPECT_EQ(message->jointSensorsInOrder("arm"), (Names{"s1", "s2"}));
    EXPECT_EQ(message->objectSensors("arm"), (Types{Position, RPY}));
    EXPECT_EQ(message->sensors("arm", "tip"), (Types{Force3D, Activated}));
    EXPECT_EQ(message->controlEvents("arm"), Names{"grip"});
    EXPECT_EQ(message->controlEvent("arm", "grip"), Activated);
}

// The setters differ when called twice for one robot: a second name list replaces the first, while
// a second type list is added behind it. Repeating withRobot("arm") selects the same entry again,
// so what the earlier calls wrote stays.
TEST(HandshakeMessage, NameListsAreReplacedAndTypeListsAppended) {
    auto builder = HandshakeMessageBuilderImpl::builder();
    builder->withRobot("arm")->withControlsInOrder({"a", "b"})->withControlsInOrder({"c"});
    builder->withRobot("arm")->withControlTypesInOrder({Angle})->withControlTypesInOrder({Torque1D, Force1D});
    // Naming "tip" a second time reopens the same sensor: {Angle} followed by {RPY} reads back as
    // {Angle, RPY}.
    builder->withRobot("arm")->withSensor("tip")->withTypesInOrder({Angle})->withSensor("tip")->withTypesInOrder({RPY});
    // An event holds one type under its name, so the later call wins and "grip" reads Activated,
    // not Angle.
    builder->withRobot("arm")->withControlEvent("grip", Angle)->withControlEvent("grip", Activated);
    builder->withRobot("leg")->withControlEvent("b", Angle)->withControlEvent("a", Angle);
    auto message = roundTrip(builder->build());

    EXPECT_EQ(message->controlsInOrder("arm"), Names{"c"});
    EXPECT_EQ(message->controlTypesInOrder("arm"), (Types{Angle, Torque1D, Force1D}));
    EXPECT_EQ(message->sensors("arm", "tip"), (Types{Angle, RPY}));
    EXPECT_EQ(message->controlEvent("arm", "grip"), Activated);
    EXPECT_EQ(message->objects(), (Names{"arm", "leg"}));
    // The events went in as "b" then "a" and come back as "a", "b": the names are read in sorted
    // order, so callers can't rely on the order of insertion.
    EXPECT_EQ(message->controlEvents("leg"), (Names{"a", "b"}));
}

TEST(HandshakeMessage, AbsentSettingsReadAsZeroTimeStep) {
    auto message = roundTrip(HandshakeMessageBuilderImpl::builder()->build());
    // Settings that were never given read as a time step of 0.0, the same value an explicit zero
    // would give, so this number alone doesn't tell the two apart.
    EXPECT_EQ(message->simulationSettings().timeStep, 0.0);
    EXPECT_TRUE(message->objects().empty());
}

TEST(HandshakeMessage, UnknownValueKindsPassThroughByNumber) {
    // The protobuf message is filled directly, past the builder, with the numbers 13 and 14 cast
    // to the enum. Both must come through the accessors unchanged instead of being refused or
    // turned into a default.
    protobuf::HandshakeMessage wire;
    wire.set_controltype(static_cast<protobuf::ValueType>(13));
    (*wire.mutable_objects())["arm"].add_jointsensors(static_cast<protobuf::ValueType>(14));
    HandshakeMessage message(std::make_unique<protobuf::HandshakeMessage>(wire));
    EXPECT_EQ(static_cast<int>(message.controlType()), 13);
    EXPECT_EQ(static_cast<int>(message.jointSensors("arm").at(0)), 14);
}

TEST(HandshakeMessage, AbsentNamesThrowOutOfRange) {
    auto builder = HandshakeMessageBuilderImpl::builder();
    // Selecting the robot is enough to create its entry. The lookups below therefore fail at
    // different levels: "leg" is missing as an object, while "arm" exists but has no event "grip"
    // and no sensor "tip".
    builder->withRobot("arm");
    auto message = builder->build();
    EXPECT_THROW(message->controlsInOrder("leg"), std::out_of_range);
    EXPECT_THROW(message->controlEvent("arm", "grip"), std::out_of_range);
    EXPECT_THROW(message->sensors("arm", "tip"), std::out_of_range);
}

// The builder depends on call order: a robot must be selected before its lists, and a sensor
// before its types.
TEST(HandshakeMessage, BuilderMisuseThrowsAndWritesNothing) {
    auto builder = HandshakeMessageBuilderImpl::builder();
    EXPECT_THROW(builder->withControlsInOrder({"a"}), std::logic_error);
    EXPECT_THROW(builder->withTypesInOrder({Angle}), std::logic_error);
    builder->withRobot("arm");
    // A selected robot isn't enough here, because the types belong to a sensor and none has been
    // named yet.
    EXPECT_THROW(builder->withTypesInOrder({Angle}), std::logic_error);
    auto message = builder->build();
    // The refused {"a"} must not have been kept aside and written to the robot selected
    // afterwards.
    EXPECT_TRUE(message->controlsInOrder("arm").empty());
    // The first build ends the builder's use: both a second build and a further withRobot throw.
    EXPECT_THROW(builder->build(), std::logic_error);
    EXPECT_THROW(builder->withRobot("leg"), std::logic_error);
}

TEST(ErrorMessage, CarriesItsText) {
    EXPECT_EQ(ErrorMessageBuilder::builder()->withMessage("abc")->build()->message(), "abc");
    // An error built without a text is valid and reads as the empty string.
    EXPECT_EQ(ErrorMessageBuilder::builder()->build()->message(), "");
    auto builder = ErrorMessageBuilder::builder();
    // The result is dropped on purpose, since calling build is what makes the later withMessage
    // throw.
    builder->build();
    EXPECT_THROW(builder->withMessage("late"), std::logic_error);
}

} // namespace
} // namespace zimo
