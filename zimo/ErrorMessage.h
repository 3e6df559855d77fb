#pragma once
// An error report; the simulation also answers requests it cannot serve with one.

#include "zimo/Message.h"

#include <memory>

namespace zimo {

class ErrorMessage : public Message {
public:
    explicit ErrorMessage(std::unique_ptr<protobuf::ErrorMessage> message);
    ~ErrorMessage() override;

    std::string debugString() const override;
    MessageType messageType() const override;
    std::string serializeToBytes() const override;

    // The error text.
    std::string message() const;

private:
    std::unique_ptr<protobuf::ErrorMessage> message_;
};

} // namespace zimo
