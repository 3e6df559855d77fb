#pragma once
// Builds a reset message, which carries nothing but its kind.

#include "zimo/ResetMessage.h"

#include <memory>

namespace zimo {

class ResetMessageBuilder {
public:
    static std::unique_ptr<ResetMessageBuilder> builder();

    explicit ResetMessageBuilder(std::unique_ptr<protobuf::ResetMessage> message);
    virtual ~ResetMessageBuilder();

    // Hands the message over; a second call throws std::logic_error.
    std::unique_ptr<ResetMessage> build();

private:
    std::unique_ptr<protobuf::ResetMessage> message_;
};

} // namespace zimo
