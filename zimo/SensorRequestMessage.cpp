/*
 * Wraps one owned protobuf sensor request and reads its text, kind and bytes straight from it, so
 * the pointer given must not be null.
 */
#include "zimo/SensorRequestMessage.h"

namespace zimo {

SensorRequestMessage::SensorRequestMessage(std::unique_ptr<protobuf::SensorRequestMessage> message) : message_(std::move(message)) {}

SensorRequestMessage::~SensorRequestMessage() = default;

std::string SensorRequestMessage::debugString() const {
    return message_->DebugString();
}

MessageType SensorRequestMessage::messageType() const {
    return message_->messagetype();
}

std::string SensorRequestMessage::serializeToBytes() const {
    return Internal::encode(*message_);
}

} // namespace zimo
