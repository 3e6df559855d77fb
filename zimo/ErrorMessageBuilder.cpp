/*
 * Fills a protobuf error record and then passes its ownership to an ErrorMessage. The text setter
 * and build both go through message(), which throws once the record has moved out.
 */
#include "zimo/ErrorMessageBuilder.h"

#include <stdexcept>

namespace zimo {

std::unique_ptr<ErrorMessageBuilder> ErrorMessageBuilder::builder() {
    auto message = std::make_unique<protobuf::ErrorMessage>();
    message->set_messagetype(protobuf::ErrorMessageType);
    return std::make_unique<ErrorMessageBuilder>(std::move(message));
}

ErrorMessageBuilder::ErrorMessageBuilder(std::unique_ptr<protobuf::ErrorMessage> message)
    : message_(std::move(message)) {}

ErrorMessageBuilder::~ErrorMessageBuilder() = default;

ErrorMessageBuilder* ErrorMessageBuilder::withMessage(const std::string& text) {
    message().set_errormessage(text);
    return this;
}

std::unique_ptr<ErrorMessage> ErrorMessageBuilder::build() {
    // Called only for its check: a second build would otherwise wrap a null pointer.
    message();
    return std::make_unique<ErrorMessage>(std::move(message_));
}

protobuf::ErrorMessage& ErrorMessageBuilder::message() {
    if (!message_)
        throw std::logic_error("Error message builder used after build");
    return *message_;
}

} // namespace zimo
