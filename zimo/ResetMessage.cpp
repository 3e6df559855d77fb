/*
 * Answers the Message interface from one owned protobuf record, reading the kind from the record
 * itself instead of assuming it from the class.
 */
#include "zimo/ResetMessage.h"

namespace zimo {

ResetMessage::ResetMessage(std::unique_ptr<protobuf::ResetMessage> message) : message_(std::move(message)) {}

ResetMessage::~ResetMessage() = default;

std::string ResetMessage::debugString() const {
    return message_->DebugString();
}

MessageType ResetMessage::messageType() const {
    return message_->messagetype();
}

std::string ResetMessage::serializeToBytes() const {
    return Internal::encode(*message_);
}

} // namespace zimo
