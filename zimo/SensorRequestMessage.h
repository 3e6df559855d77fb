/*
 * Presents a protobuf request through the Message interface, so that code written for messages in
 * general can print, identify and encode it; it adds no accessors.
 */
#pragma once
// The controller's request for one sensor message.

#include "zimo/Message.h"

#include <memory>

namespace zimo {

class SensorRequestMessage : public Message {
public:
    explicit SensorRequestMessage(std::unique_ptr<protobuf::SensorRequestMessage> message);
    ~SensorRequestMessage() override;

    std::string debugString() const override;
    MessageType messageType() const override;
    std::string serializeToBytes() const override;

private:
    std::unique_ptr<protobuf::SensorRequestMessage> message_;
};

} // namespace zimo
