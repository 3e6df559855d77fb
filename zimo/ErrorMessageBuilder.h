#pragma once
// Builds an error message; its error type stays VersionNotSupported.

#include "zimo/ErrorMessage.h"

#include <memory>
#include <string>

namespace zimo {

class ErrorMessageBuilder {
public:
    static std::unique_ptr<ErrorMessageBuilder> builder();

    explicit ErrorMessageBuilder(std::unique_ptr<protobuf::ErrorMessage> message);
    virtual ~ErrorMessageBuilder();

    ErrorMessageBuilder* withMessage(const std::string& text);
    // Hands the message over; the builder is empty afterwards and any further
    // call throws std::logic_error.
    std::unique_ptr<ErrorMessage> build();

private:
    protobuf::ErrorMessage& message();

    std::unique_ptr<protobuf::ErrorMessage> message_;
};

} // namespace zimo
