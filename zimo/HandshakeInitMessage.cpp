/*
 * Forwards the Message interface to one owned protobuf record; the encoding goes through
 * Internal::encode so that equal records yield equal bytes.
 */
#include "zimo/HandshakeInitMessage.h"

namespace zimo {

HandshakeInitMessage::HandshakeInitMessage(std::unique_ptr<protobuf::HandshakeInitMessage> message) : message_(std::move(message)) {}

HandshakeInitMessage::~HandshakeInitMessage() = default;

std::string HandshakeInitMessage::debugString() const {
    return message_->DebugString();
}

MessageType HandshakeInitMessage::messageType() const {
    return message_->messagetype();
}

std::string HandshakeInitMessage::serializeToBytes() const {
    return Internal::encode(*message_);
}

} // namespace zimo
