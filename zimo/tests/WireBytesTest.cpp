// Encoded bytes of messages made by the builders and by the generated classes.

#include "TestBytes.h"

#include "zimo/ErrorMessageBuilder.h"
#include "zimo/HandshakeInitMessage.h"
#include "zimo/HandshakeMessageBuilderImpl.h"
#include "zimo/ResetMessageBuilder.h"
#include "zimo/SensorMessageBuilderImpl.h"
#include "zimo/SensorRequestMessage.h"

#include <gtest/gtest.h>

#include <functional>

namespace zimo {
namespace {

using test::bytes;
using test::hex;

// encode is a function, so the bytes are produced inside the test loop and what labels a failing
// row.
struct EncodingCase {
    const char* what;
    std::function<std::string()> encode;
    std::string expected;
};

std::string sensorRequest() {
    auto message = std::make_unique<protobuf::SensorRequestMessage>();
    // The message type is set by hand here and appears in the expected bytes. handshakeInit below
    // leaves it unset, so its frame has no type field and is empty when the version is undefined
    // as well.
    message->set_messagetype(protobuf::SensorRequestMessageType);
    return SensorRequestMessage(std::move(message)).serializeToBytes();
}

std::string handshakeInit(protobuf::Version version) {
    auto message = std::make_unique<protobuf::HandshakeInitMessage>();
    message->set_version(version);
    return HandshakeInitMessage(std::move(message)).serializeToBytes();
}

// Repeated doubles are packed: one tag, one length and then the raw values. Two angles give a
// length of 2 * 8 = 16, the 0x10 in the expected bytes.
std::string controlObjectAngles() {
    protobuf::ControlMessage_Object object;
    object.add_angles(1.0);
    object.add_angles(2.0);
    return object.SerializeAsString();
}

std::string errorWith(const std::string& text) {
    return ErrorMessageBuilder::builder()->withMessage(text)->build()->serializeToBytes();
}

std::string sensorWithTime(double time) {
    return SensorMessageBuilderImpl::builder()->withSimulatedTime(time)->build()->serializeToBytes();
}

TEST(WireBytes, MessagesEncodeToTheirDocumentedBytes) {
    // Lengths count the bytes after them. In the object row, ten bytes hold a tag, the length 8
    // and the double; with their own tag and length they make 12, and the three bytes for the key
    // "a" bring the entry to 15, or 0x0F. For time 1 the length 9 is a tag plus eight bytes, while
    // time 0 leaves an empty but present submessage.
    const std::vector<EncodingCase> cases = {
        {"reset", [] { return ResetMessageBuilder::builder()->build()->serializeToBytes(); }, bytes({0x08, 0x04})},
        {"sensor request", sensorRequest, bytes({0x08, 0x06})},
        {"error abc, zero error type not written", [] { return errorWith("abc"); },
         bytes({0x08, 0x05, 0x1A, 0x03, 0x61, 0x62, 0x63})},
        {"error with the second text only",
         [] { return ErrorMessageBuilder::builder()->withMessage("x")->withMessage("abc")->build()->serializeToBytes(); },
         bytes({0x08, 0x05, 0x1A, 0x03, 0x61, 0x62, 0x63})},
        {"handshake init, version undefined", [] { return handshakeInit(protobuf::UNDEFINED); }, ""},
        {"handshake init, current version", [] { return handshakeInit(protobuf::CURRENT_VERSION); },
         bytes({0x10, 0x01})},
        {"handshake without setters", [] { return HandshakeMessageBuilderImpl::builder()->build()->serializeToBytes(); },
         bytes({0x08, 0x01, 0x10, 0x01})},
        {"packed control angles", controlObjectAngles, bytes({0x0A, 0x10}, 1.0, 2.0, 2)},
        {"sensor, simulated time 0 still present", [] { return sensorWithTime(0.0); },
         bytes({0x08, 0x03, 0x22, 0x00})},
        {"sensor, simulated time 1", [] { return sensorWithTime(1.0); }, bytes({0x08, 0x03, 0x22, 0x09, 0x09}, 1.0)},
        {"sensor, object a with one angle",
         [] {
             // The builder must be a local variable here, because the chained calls work on the
             // object it owns until serialization is done.
             auto builder = SensorMessageBuilderImpl::builder();
             return builder->object("a")->withAngles({1.0})->build()->serializeToBytes();
         },
         bytes({0x08, 0x03, 0x1A, 0x0F, 0x0A, 0x01, 0x61, 0x12, 0x0A, 0x0A, 0x08}, 1.0)},
    };
    // Both sides are compared as hex so that a failure prints readable bytes.
    for (const auto& c : cases)
        EXPECT_EQ(hex(c.encode()), hex(c.expected)) << c.what;
}

TEST(WireBytes, MapEntriesEncodeInKeyOrderWhateverTheInsertionOrder) {
    const std::vector<std::string> names = {"delta", "alpha", "charlie", "bravo", "echo"};
    auto build = [](const std::vector<std::string>& order) {
        auto builder = SensorMessageBuilderImpl::builder();
        // Each name gets identical contents, so the insertion order is the only difference between
        // the two builds.
        for (const auto& name : order)
            builder->object(name)->withSensor("s")->withAngle(1.0);
        return builder->build()->serializeToBytes();
    };
    const std::string forward = build(names);
    const std::string backward = build({names.rbegin(), names.rend()});
    EXPECT_EQ(hex(forward), hex(backward));
    // Map keys appear as plain text in the frame, so their positions show the order in which the
    // entries were written. Equal frames alone would not prove that the order is sorted.
    EXPECT_LT(forward.find("alpha"), forward.find("bravo"));
    EXPECT_LT(forward.find("delta"), forward.find("echo"));
}

TEST(WireBytes, SettingsWithZeroTimeStepArePresent) {
    auto builder = HandshakeMessageBuilderImpl::builder();
    builder->withSimulationSettings({0.0});
    // The trailing 0x2A 0x00 is the settings field with length zero: the zero time step is omitted
    // as a default value, but the submessage is still written, so a reader can tell it from
    // settings never given.
    EXPECT_EQ(hex(builder->build()->serializeToBytes()), hex(bytes({0x08, 0x01, 0x10, 0x01, 0x2A, 0x00})));
}

TEST(WireBytes, UnknownMessageKindStillParsesAsHeader) {
    protobuf::Message header;
    ASSERT_TRUE(header.ParseFromString(bytes({0x08, 0x07})));
    // The number 7 survives parsing although the serializer refuses the same frame in ServerTest,
    // so the refusal comes from choosing a message class and not from reading the header.
    EXPECT_EQ(static_cast<int>(header.messagetype()), 7);
}

TEST(WireBytes, EveryConcreteMessageParsesAsHeader) {
    const std::vector<std::string> frames = {
        handshakeInit(protobuf::CURRENT_VERSION),
        HandshakeMessageBuilderImpl::builder()->withRobot("r")->withControlsInOrder({"j"})->build()->serializeToBytes(),
        errorWith("abc"),
        sensorRequest(),
        SensorMessageBuilderImpl::builder()->object("a")->withAngles({1.0})->build()->serializeToBytes(),
    };
    for (const auto& frame : frames) {
        protobuf::Message header;
        // Protobuf sets aside fields the header class does not declare instead of failing. This is
        // what allows the kind to be read from a frame before its full class is known, even for
        // the handshake init, which has no type field.
        EXPECT_TRUE(header.ParseFromString(frame)) << hex(frame);
    }
}

} // namespace
} // namespace zimo
