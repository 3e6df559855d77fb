/*
 * Declares an owning wrapper that offers its protobuf record only through the Message interface,
 * so callers can get its kind, text form and encoding but no fields.
 */
#pragma once
// The controller's request for a handshake.

#include "zimo/Message.h"

#include <memory>

namespace zimo {

class HandshakeInitMessage : public Message {
public:
    explicit HandshakeInitMessage(std::unique_ptr<protobuf::HandshakeInitMessage> message);
    ~HandshakeInitMessage() override;

    std::string debugString() const override;
    MessageType messageType() const override;
    std::string serializeToBytes() const override;

private:
    std::unique_ptr<protobuf::HandshakeInitMessage> message_;
};

} // namespace zimo
