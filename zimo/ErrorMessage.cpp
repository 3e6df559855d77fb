/*
 * Wraps one protobuf error record that it owns and answers each query straight from it, so there
 * is no second copy of the kind or text to keep in step.
 */
#include "zimo/ErrorMessage.h"

namespace zimo {

ErrorMessage::ErrorMessage(std::unique_ptr<protobuf::ErrorMessage> message) : message_(std::move(message)) {}

ErrorMessage::~ErrorMessage() = default;

std::string ErrorMessage::debugString() const {
    return message_->DebugString();
}

MessageType ErrorMessage::messageType() const {
    return message_->messagetype();
}

std::string ErrorMessage::serializeToBytes() const {
    return Internal::encode(*message_);
}

std::string ErrorMessage::message() const {
    return message_->errormessage();
}

} // namespace zimo
