#include "zimo/MessageSerializer.h"

#include "zimo/ControlMessage.h"
#include "zimo/ErrorMessage.h"
#include "zimo/HandshakeInitMessage.h"
#include "zimo/ResetMessage.h"
#include "zimo/SensorRequestMessage.h"

#include <cstdint>
#include <stdexcept>

namespace zimo {

namespace {

// A frame that does not parse is refused rather than handed on half-decoded:
// a cut-off control frame must not drive a robot with the values it still holds.
[[noreturn]] void throwMalformed(std::size_t size, const google::protobuf::MessageLite& message) {
    throw std::runtime_error("Malformed message: " + std::to_string(size) + " bytes are not a valid " +
                             message.GetTypeName());
}

template <typename Generated, typename Wrapper>
std::unique_ptr<Message> decode(const std::string& bytes) {
    auto message = std::make_unique<Generated>();
    if (!message->ParseFromString(bytes))
        throwMalformed(bytes.size(), *message);
    return std::make_unique<Wrapper>(std::move(message));
}

// Streams are refused on a failed parse for the same reason as frames.
template <typename Generated, typename Wrapper>
std::unique_ptr<Wrapper> decodeStream(std::istream* stream) {
    auto message = std::make_unique<Generated>();
    if (!message->ParseFromIstream(stream))
        throw std::runtime_error("Malformed message: stream is not a valid " + message->GetTypeName());
    return std::make_unique<Wrapper>(std::move(message));
}

} // namespace

std::string MessageSerializer::serializeToString(const Message& message) {
    return message.serializeToBytes();
}

std::unique_ptr<Message> MessageSerializer::fromBytes(const std::string& bytes) {
    protobuf::Message header;
    if (!header.ParseFromString(bytes))
        throwMalformed(bytes.size(), header);
    // Enums are open: a kind this library does not know still parses.
    const auto type = static_cast<std::uint32_t>(header.messagetype());
    if (type > 6)
        throw std::runtime_error("Serializing not implemented for: " + header.DebugString());
    switch (type) {
    case protobuf::HandshakeInitMessageType: return decode<protobuf::HandshakeInitMessage, HandshakeInitMessage>(bytes);
    case protobuf::HandshakeMessageType: return decode<protobuf::HandshakeMessage, HandshakeMessage>(bytes);
    case protobuf::ControlMessageType: return decode<protobuf::ControlMessage, ControlMessage>(bytes);
    case protobuf::SensorMessageType: return decode<protobuf::SensorMessage, SensorMessage>(bytes);
    case protobuf::ResetMessageType: return decode<protobuf::ResetMessage, ResetMessage>(bytes);
    case protobuf::ErrorMessageType: return decode<protobuf::ErrorMessage, ErrorMessage>(bytes);
    default: return decode<protobuf::SensorRequestMessage, SensorRequestMessage>(bytes);
    }
}

std::unique_ptr<SensorMessage> MessageSerializer::sensorMessageFromIStream(std::istream* stream) {
    return decodeStream<protobuf::SensorMessage, SensorMessage>(stream);
}

std::unique_ptr<HandshakeMessage> MessageSerializer::handshakeMessageFromIStream(std::istream* stream) {
    return decodeStream<protobuf::HandshakeMessage, HandshakeMessage>(stream);
}

} // namespace zimo
