#pragma once
// A reset request, and the reply that confirms it.

#include "zimo/Message.h"

#include <memory>

namespace zimo {

class ResetMessage : public Message {
public:
    explicit ResetMessage(std::unique_ptr<protobuf::ResetMessage> message);
    ~ResetMessage() override;

    std::string debugString() const override;
    MessageType messageType() const override;
    std::string serializeToBytes() const override;

private:
    std::unique_ptr<protobuf::ResetMessage> message_;
};

} // namespace zimo
