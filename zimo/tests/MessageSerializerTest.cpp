// Decoding received frames by kind, and refusing frames that do not decode.

#include "TestBytes.h"

#include "zimo/ControlMessage.h"
#include "zimo/ErrorMessage.h"
#include "zimo/ErrorMessageBuilder.h"
#include "zimo/HandshakeInitMessage.h"
#include "zimo/HandshakeMessageBuilderImpl.h"
#include "zimo/MessageSerializer.h"
#include "zimo/ResetMessage.h"
#include "zimo/ResetMessageBuilder.h"
#include "zimo/SensorMessageBuilderImpl.h"
#include "zimo/SensorRequestMessage.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <typeinfo>

namespace zimo {
namespace {

using test::bytes;
using test::hex;

// Feeds encoded frames to MessageSerializer and checks the wrapper that comes out, or the error
// that refuses them. The helpers supply valid frames, made with protobuf directly or with the
// builders, and the cases use them whole, cut short or beside hand-written bytes. The kind in
// field 1 selects the concrete decoder, and a frame without that field counts as kind 0. Refusals
// arrive as runtime_error, whose text begins differently for an unknown kind and for bytes that
// don't parse.
std::string controlFrame() {
    protobuf::ControlMessage message;
    message.set_messagetype(protobuf::ControlMessageType);
    auto& arm = (*message.mutable_objects())["arm"];
    arm.add_angles(0.5);
    arm.add_angles(-1.0);
    (*arm.mutable_controlevents())["grip"] = true;
    return message.SerializeAsString();
}

// Gives a frame that holds nothing but a kind, which may lie outside the enum: typed(99) encodes
// as 0x08 0x63, field 1 as a varint with the value 99.
std::string typed(int type) {
    protobuf::Message header;
    header.set_messagetype(static_cast<protobuf::MessageType>(type));
    return header.SerializeAsString();
}

std::string sensorFrame() {
    auto builder = SensorMessageBuilderImpl::builder();
    builder->withSimulatedTime(2.0);
    // The order of the sensor's values matters to the reader: the position is value 0 and the
    // activation value 1, which is the index sensorBool is asked for below.
    builder->object("arm")->withAngles({1, 2, 3})->withSensor("tip")->withPosition_({1, 2, 3})->withActivated(true);
    return builder->build()->serializeToBytes();
}

std::string handshakeFrame() {
    auto builder = HandshakeMessageBuilderImpl::builder();
    // A single robot keeps the bytes predictable: protobuf doesn't fix the order of map entries,
    // so a frame with several could re-encode differently and break the byte comparison made on
    // it.
    builder->withRobot("arm")->withControlsInOrder({"j1", "j2"})->withSensor("tip")->withTypesInOrder({Position});
    return builder->build()->serializeToBytes();
}

TEST(MessageSerializer, DecodesEachKindIntoItsWrapper) {
    struct Case {
        std::string frame;
        int type;
        // A type_info can't be copied, so the case keeps a reference; the objects that typeid
        // yields live until the program ends.
        const std::type_info& wrapper;
    };
    // The first two frames carry no kind and so read as kind 0: one is empty, the other holds only
    // field 2 with the value 1. In the error frame 0x1A is field 3 with a length (3 * 8 + 2 = 26),
    // followed by the length 3 and the letters "abc".
    const std::vector<Case> cases = {
        {"", 0, typeid(HandshakeInitMessage)},
        {bytes({0x10, 0x01}), 0, typeid(HandshakeInitMessage)},
        {handshakeFrame(), 1, typeid(HandshakeMessage)},
        {controlFrame(), 2, typeid(ControlMessage)},
        {sensorFrame(), 3, typeid(SensorMessage)},
        {bytes({0x08, 0x04}), 4, typeid(ResetMessage)},
        {bytes({0x08, 0x05, 0x1A, 0x03, 0x61, 0x62, 0x63}), 5, typeid(ErrorMessage)},
        {bytes({0x08, 0x06}), 6, typeid(SensorRequestMessage)},
    };
    for (const auto& c : cases) {
        auto message = MessageSerializer().fromBytes(c.frame);
        ASSERT_TRUE(message) << hex(c.frame);
        EXPECT_EQ(message->messageType(), c.type) << hex(c.frame);
        // Applied to a reference to a polymorphic object, typeid gives the type of the object
        // itself, so this tells the wrappers apart although fromBytes returns the base type.
        const Message& decoded = *message;
        EXPECT_EQ(typeid(decoded), c.wrapper) << hex(c.frame);
        // Re-encoding gives back the frame: nothing was lost or reordered.
        EXPECT_EQ(hex(MessageSerializer().serializeToString(*message)), hex(c.frame));
        // The serializer and the message's own method must agree on the bytes, since callers may
        // use either.
        EXPECT_EQ(MessageSerializer().serializeToString(*message), message->serializeToBytes());
    }
}

TEST(MessageSerializer, DecodedMessagesReadBack) {
    auto error = MessageSerializer().fromBytes(bytes({0x08, 0x05, 0x1A, 0x03, 0x61, 0x62, 0x63}));
    EXPECT_EQ(dynamic_cast<ErrorMessage&>(*error).message(), "abc");

    auto sensor = toSensorMessage(MessageSerializer().fromBytes(sensorFrame()));
    ASSERT_TRUE(sensor);
    EXPECT_EQ(sensor->simulatedTime(), 2.0);
    EXPECT_TRUE(sensor->sensorBool("arm", "tip", 1));

    auto handshake = toHandshakeMessage(MessageSerializer().fromBytes(handshakeFrame()));
    ASSERT_TRUE(handshake);
    EXPECT_EQ(handshake->controlsInOrder("arm"), (std::vector<std::string>{"j1", "j2"}));
}

TEST(MessageSerializer, RefusesKindsAboveSix) {
    const std::vector<std::string> frames = {
        bytes({0x08, 0x07}),
        typed(99),
        // -1 as a ten-byte varint, so every negative kind counts as above six
        bytes({0x08, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}),
    };
    for (const auto& frame : frames) {
        try {
            MessageSerializer().fromBytes(frame);
            // This records a failure without throwing, so the catch below can't swallow it; the
            // loop goes on to the next frame.
            ADD_FAILURE() << "no error for " << hex(frame);
        } catch (const std::runtime_error& error) {
            // Searching backwards from position 0 can match only at the start, so a result of 0
            // means that the text begins with this prefix.
            EXPECT_EQ(std::string(error.what()).rfind("Serializing not implemented for: ", 0), 0u) << error.what();
        }
    }
    try {
        MessageSerializer().fromBytes(bytes({0x08, 0x07}));
    } catch (const std::runtime_error& error) {
        // The loop has already shown that this frame throws; here the full text counts, including
        // the closing newline. Kind 7 has no name to print, so its number appears.
        EXPECT_EQ(std::string(error.what()), "Serializing not implemented for: messageType: 7\n");
    }
}

void expectMalformed(const std::string& frame) {
    try {
        MessageSerializer().fromBytes(frame);
        ADD_FAILURE() << "no error for " << hex(frame);
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()).rfind("Malformed message: ", 0), 0u) << error.what();
    }
}

TEST(MessageSerializer, RefusesTruncatedAndMalformedFrames) {
    const std::string control = controlFrame();
    // The object's entry comes last and states its length up front, so dropping one byte leaves it
    // a byte longer than what remains.
    expectMalformed(control.substr(0, control.size() - 1));
    expectMalformed(bytes({0x08}));                                   // varint cut off
    expectMalformed(bytes({0x08, 0x04, 0x0A}));                       // field 1 with length form, no length
    expectMalformed(bytes({0x08, 0x05, 0x1A, 0x03, 0x61}));           // string longer than the frame
    // 0xC3 opens a two-byte character, but 0x28 can't continue one, so the frame is refused for
    // its text although its lengths are right.
    expectMalformed(bytes({0x08, 0x05, 0x1A, 0x02, 0xC3, 0x28}));     // text that is not UTF-8
    expectMalformed(bytes({0x08, 0x02, 0x00}));                       // field number 0
    expectMalformed(bytes({0x08, 0x06, 0x0F}));                       // end-group tag with no group
}

TEST(MessageSerializer, EveryPrefixOfAFrameDecodesOrIsRefused) {
    const std::string frame = sensorFrame();
    // The bound is inclusive, so both the empty prefix and the whole frame are tried. Length 0
    // decodes as kind 0, length 1 is a tag without its value and is refused, and length 2 is a
    // sensor message with nothing in it.
    for (std::size_t length = 0; length <= frame.size(); ++length) {
        const std::string prefix = frame.substr(0, length);
        try {
            auto message = MessageSerializer().fromBytes(prefix);
            ASSERT_TRUE(message);
            // Only a cut between two fields decodes, and then to what it holds.
            EXPECT_EQ(message->serializeToBytes().size(), prefix.size()) << hex(prefix);
        } catch (const std::runtime_error&) {
        }
    }
}

TEST(MessageSerializer, RandomBytesNeverEscapeAsAnythingButRuntimeError) {
    // The fixed seed makes each run try the same frames, so a failure can be repeated.
    std::mt19937 random(1234);
    for (int round = 0; round < 2000; ++round) {
        // Lengths run from 0 to 39, so empty frames occur too, and the step that sets the first
        // byte must skip them.
        std::string frame(random() % 40, '\0');
        for (auto& c : frame)
            c = static_cast<char>(random());
        if (round % 2 == 0 && !frame.empty())
            frame[0] = 0x08; // mostly a valid kind tag, to reach the concrete decoders
        try {
            auto message = MessageSerializer().fromBytes(frame);
            EXPECT_TRUE(message);
            // The cast turns a negative kind into a very large number, so this one comparison
            // checks both ends of the range 0 to 6.
            EXPECT_LE(static_cast<unsigned>(message->messageType()), 6u);
        } catch (const std::runtime_error&) {
        }
    }
}

TEST(MessageSerializer, ReadsWholeStreams) {
    std::istringstream sensor(sensorFrame());
    EXPECT_EQ(MessageSerializer().sensorMessageFromIStream(&sensor)->angles("arm"), (std::vector<double>{1, 2, 3}));

    std::istringstream handshake(handshakeFrame());
    EXPECT_EQ(MessageSerializer().handshakeMessageFromIStream(&handshake)->sensors("arm", "tip"),
              (std::vector<ValueType>{Position}));

    const std::string frame = sensorFrame();
    // The stream readers take everything up to the end as one message, so a stream that ends three
    // bytes early must throw rather than give a partial message.
    std::istringstream truncated(frame.substr(0, frame.size() - 3));
    EXPECT_THROW(MessageSerializer().sensorMessageFromIStream(&truncated), std::runtime_error);
}

TEST(MessageSerializer, ConversionRefusesAnotherKind) {
    EXPECT_THROW(toSensorMessage(ResetMessageBuilder::builder()->build()), std::invalid_argument);
    EXPECT_THROW(toHandshakeMessage(ErrorMessageBuilder::builder()->build()), std::invalid_argument);
    // Null isn't treated as a wrong kind: it passes through as null, while a message of another
    // kind throws invalid_argument.
    EXPECT_EQ(toSensorMessage(nullptr), nullptr);
}

TEST(MessageSerializer, DebugStringNamesTheKind) {
    EXPECT_EQ(ResetMessageBuilder::builder()->build()->debugString(), "messageType: ResetMessageType\n");
}

} // namespace
} // namespace zimo
