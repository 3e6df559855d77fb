// Building sensor messages and reading them back.

#include "zimo/MessageSerializer.h"
#include "zimo/SensorMessageBuilderImpl.h"

#include <gtest/gtest.h>

#include <functional>

namespace zimo {
namespace {

using Vec = std::array<double, 3>;

// Serializes the message and parses the bytes again, so the assertions see what survives encoding
// rather than the object the builder filled. Tests that call build() without this helper check the
// in-memory message alone.
std::unique_ptr<SensorMessage> roundTrip(std::unique_ptr<SensorMessage> message) {
    return toSensorMessage(MessageSerializer().fromBytes(message->serializeToBytes()));
}

// Turns an exception into its text so that messages can be compared as strings. A call that
// returns normally gives "", so expecting a non-empty text also proves that the call threw.
// Exceptions not derived from std::exception pass through to the test framework.
std::string what(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

// With a start position of 0, rfind can match only at index 0, so this is a prefix test that does
// not search the rest of the text.
bool startsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

TEST(SensorMessage, EachValueSetterReadsBackAsItsKind) {
    auto builder = SensorMessageBuilderImpl::builder();
    // The order of these setters fixes the index of each reading: withAngle becomes 0,
    // withPosition_ 3, withActivated 5 and withAngularVelocity3d 11. The kinds array and the
    // indices below depend on it, so a setter added in the middle shifts them.
    builder->object("arm")
        ->withSensor("all")
        ->withAngle(0.5)
        ->withAngularVelocity1d(1.5)
        ->withTorque1d(2.5)
        ->withPosition_({1, 2, 3})
        ->withRPY_({4, 5, 6})
        ->withActivated(true)
        ->withAcceleration3d({7, 8, 9})
        ->withForce3d({10, 11, 12})
        ->withTorque3d({13, 14, 15})
        ->withAngularAcceleration3d({16, 17, 18})
        ->withVelocity3d({19, 20, 21})
        ->withAngularVelocity3d({22, 23, 24});
    auto message = roundTrip(builder->build());

    const auto values = message->sensor("arm", "all");
    // This has to be an ASSERT: with fewer than 12 entries the indexing below would read past the
    // end of the vector.
    ASSERT_EQ(values.size(), 12u);
    const ValueType kinds[] = {Angle,          AngularVelocity1D, Torque1D, Position,
                               RPY,            Activated,         Acceleration3D, Force3D,
                               Torque3D,       AngularAcceleration3D, Velocity3D, AngularVelocity3D};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(values[i].kind, kinds[i]) << i;

    EXPECT_EQ(values[0].value.number, 0.5);
    // A reading fills one member of value and leaves the others at zero or false, which is checked
    // here for the angle's vector and below for the flag's number.
    EXPECT_EQ(values[0].value.vec3, (Vec{0, 0, 0}));
    EXPECT_EQ(message->sensorDouble("arm", "all", 1), 1.5);
    EXPECT_EQ(message->sensorDouble("arm", "all", 2), 2.5);
    EXPECT_TRUE(values[5].value.flag);
    EXPECT_EQ(values[5].value.number, 0.0);
    EXPECT_TRUE(message->sensorBool("arm", "all", 5));
    // The vector readings are at the indices other than 0, 1, 2 (numbers) and 5 (the flag). The
    // loop only shows that sensorVec3 and sensor() agree; the literal vectors after it pin the
    // actual numbers for 3, 10 and 11.
    for (int i : {3, 4, 6, 7, 8, 9, 10, 11}) {
        const Vec expected = values[i].value.vec3;
        EXPECT_EQ(message->sensorVec3("arm", "all", i), expected) << i;
        EXPECT_FALSE(values[i].value.flag);
    }
    EXPECT_EQ(values[3].value.vec3, (Vec{1, 2, 3}));
    EXPECT_EQ(values[10].value.vec3, (Vec{19, 20, 21}));
    EXPECT_EQ(values[11].value.vec3, (Vec{22, 23, 24}));
}

TEST(SensorMessage, WrongKindAccessFailsWithTheEntryText) {
    auto builder = SensorMessageBuilderImpl::builder();
    builder->object("arm")->withSensor("tip")->withAngle(0.5)->withRPY_({1, 2, 3})->withActivated(false);
    auto message = roundTrip(builder->build());

    EXPECT_EQ(message->sensorDouble("arm", "tip", 0), 0.5);
    EXPECT_EQ(message->sensorVec3("arm", "tip", 1), (Vec{1, 2, 3}));
    // The error text is a fixed prefix followed by the entry in protobuf's text form, including
    // the newline that ends the field.
    EXPECT_EQ(what([&] { message->sensorBool("arm", "tip", 0); }), "Not a bool: angle: 0.5\n");
    // A vector prints as a nested block over several lines, so only its beginning is compared.
    EXPECT_TRUE(startsWith(what([&] { message->sensorDouble("arm", "tip", 1); }), "Not a double: rpy {"));
    EXPECT_EQ(what([&] { message->sensorVec3("arm", "tip", 2); }), "Not a Vec3: activated: false\n");
    // A stored false is still a bool reading: index 2 is refused as a Vec3 above, yet reads here
    // as false without throwing.
    EXPECT_FALSE(message->sensorBool("arm", "tip", 2));
}

TEST(SensorMessage, ValuesTheReadersDoNotKnowFail) {
    // Filling the generated class directly gives the sensor three entries: index 0 holds force1d,
    // index 1 holds nothing, and index 2 holds a velocity3d with one number instead of three.
    auto wire = std::make_unique<protobuf::SensorMessage>();
    auto& sensors = (*(*wire->mutable_objects())["arm"].mutable_sensors())["tip"];
    sensors.add_sensor()->set_force1d(3.0);
    sensors.add_sensor();                                     // no member set
    sensors.add_sensor()->mutable_velocity3d()->add_arr(1.0); // short Vec3
    SensorMessage message(std::move(wire));

    // sensor() converts the whole list, so a single entry it cannot convert fails the call, and
    // the text names the entry at index 0.
    EXPECT_EQ(what([&] { message.sensor("arm", "tip"); }), "Return not implemented for force1d: 3\n");
    EXPECT_EQ(what([&] { message.sensorDouble("arm", "tip", 0); }), "Not a double: force1d: 3\n");
    // An entry with no member set prints as nothing, so the text ends right after the prefix.
    EXPECT_EQ(what([&] { message.sensorVec3("arm", "tip", 1); }), "Not a Vec3: ");
    // The kind is right this time, but one number cannot fill a Vec3, and the accessor throws
    // instead of padding with zeros.
    EXPECT_THROW(message.sensorVec3("arm", "tip", 2), std::runtime_error);
}

TEST(SensorMessage, AbsentNamesAndIndicesThrowOutOfRange) {
    auto builder = SensorMessageBuilderImpl::builder();
    builder->object("arm")->withSensor("tip")->withAngle(1.0);
    auto message = builder->build();
    EXPECT_THROW(message->angles("leg"), std::out_of_range);
    EXPECT_THROW(message->sensor("arm", "base"), std::out_of_range);
    // The sensor has one reading, so 1 is the first index past the end. A negative index must fail
    // in the same way.
    EXPECT_THROW(message->sensorDouble("arm", "tip", 1), std::out_of_range);
    EXPECT_THROW(message->sensorDouble("arm", "tip", -1), std::out_of_range);
}

TEST(SensorMessage, ObjectListsAreReplacedAndObjectValuesAppended) {
    auto builder = SensorMessageBuilderImpl::builder();
    // Lists are replaced as a whole, so {3} removes {1, 2}. Withdrawing to object("arm") again on
    // the next line keeps what was already written, since both the angles and the torques are
    // still read back below.
    builder->object("arm")->withAngles({1, 2})->withAngles({3})->withTorques({4, 5});
    builder->object("arm")->withPosition({1, 1, 1})->withRPY({2, 2, 2})->withRPY({3, 3, 3});
    builder->object("leg");
    auto message = roundTrip(builder->build());

    EXPECT_EQ(message->angles("arm"), (std::vector<double>{3}));
    EXPECT_EQ(message->torques("arm"), (std::vector<double>{4, 5}));
    EXPECT_TRUE(message->angularVelocities("arm").empty());
    EXPECT_EQ(message->objectPosition("arm"), (Vec{1, 1, 1}));
    // Two RPY values were given and the reader returns the first, {2, 2, 2}, unlike the lists,
    // where the last call wins.
    EXPECT_EQ(message->objectRPY("arm"), (Vec{2, 2, 2}));
    // For an object without values, a list reads as empty, while a single position or RPY has no
    // empty form and throws.
    EXPECT_TRUE(message->angles("leg").empty());
    EXPECT_TRUE(startsWith(what([&] { message->objectRPY("leg"); }), "RPY not found in messageType: SensorMessageType\n"));
    EXPECT_TRUE(startsWith(what([&] { message->objectPosition("leg"); }), "Position not found in "));
}

TEST(SensorMessage, RepeatedSensorNameStartsAfresh) {
    auto builder = SensorMessageBuilderImpl::builder();
    auto* arm = builder->object("arm");
    arm->withSensor("tip")->withAngle(1.0)->withActivated(true);
    arm->withSensor("base")->withAngle(2.0);
    // Naming "tip" again discards its angle and flag, so only the torque and the angle 4.0 remain,
    // in that order. The readings of "base" must not be touched.
    arm->withSensor("tip")->withTorque1d(3.0)->withAngle(4.0);
    auto message = roundTrip(builder->build());

    const auto tip = message->sensor("arm", "tip");
    ASSERT_EQ(tip.size(), 2u);
    EXPECT_EQ(tip[0].kind, Torque1D);
    EXPECT_EQ(tip[1].value.number, 4.0);
    EXPECT_EQ(message->sensor("arm", "base").size(), 1u);
}

TEST(SensorMessage, EmptySensorAndNoTime) {
    auto builder = SensorMessageBuilderImpl::builder();
    builder->object("arm")->withSensor("tip");
    auto message = roundTrip(builder->build());
    EXPECT_TRUE(message->sensor("arm", "tip").empty());
    // An unset time reads as 0.0, so a caller of simulatedTime() cannot tell it from a time that
    // was set to zero.
    EXPECT_EQ(message->simulatedTime(), 0.0);
}

TEST(SensorMessage, SimulatedTimeKeepsTheLastValue) {
    auto builder = SensorMessageBuilderImpl::builder();
    builder->withSimulatedTime(1.0);
    builder->object("arm");
    builder->withSimulatedTime(2.5);
    EXPECT_EQ(roundTrip(builder->build())->simulatedTime(), 2.5);
}

TEST(SensorMessage, BuilderMisuseThrowsAndWritesNothing) {
    auto builder = SensorMessageBuilderImpl::builder();
    // The builder keeps a current object and a current sensor. withAngles needs the first and
    // withAngle needs both, so each step here supplies one more piece and checks what is still
    // refused.
    EXPECT_THROW(builder->withAngles({1}), std::logic_error);
    EXPECT_THROW(builder->withAngle(1), std::logic_error);
    builder->object("arm");
    EXPECT_THROW(builder->withAngle(1), std::logic_error);
    builder->object("arm")->withSensor("tip");
    builder->object("leg");
    EXPECT_THROW(builder->withAngle(1), std::logic_error); // the sensor belonged to arm
    auto message = builder->build();
    // The refused withAngle calls left no reading behind, not even in the sensor that had been
    // current before "leg" was selected.
    EXPECT_TRUE(message->sensor("arm", "tip").empty());
    // build() ends the builder's use: selecting an object or building a second time throws.
    EXPECT_THROW(builder->object("arm"), std::logic_error);
    EXPECT_THROW(builder->build(), std::logic_error);
}

} // namespace
} // namespace zimo
