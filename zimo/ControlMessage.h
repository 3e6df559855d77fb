#pragma once
// The controller's control values, per controlled object.

#include "zimo/Message.h"

#include <memory>
#include <string>
#include <vector>

namespace zimo {

class ControlMessage : public Message {
public:
    explicit ControlMessage(std::unique_ptr<protobuf::ControlMessage> message);
    ~ControlMessage() override;

    std::string debugString() const override;
    MessageType messageType() const override;
    std::string serializeToBytes() const override;

    bool has_object(const std::string& object);
    // False when the object itself is absent.
    bool hasControlEvent(const std::string& object, std::string event) const;

    // The accessors below throw std::out_of_range for an absent object or event.
    bool controlEvent(const std::string& object, std::string event) const;
    std::vector<double> values(const std::string& object) const;
    std::vector<double> angles(const std::string& object) const;
    std::vector<double> angularVelocities(const std::string& object) const;
    std::vector<double> torques(const std::string& object) const;

private:
    const protobuf::ControlMessage_Object& object(const std::string& name) const;

    std::unique_ptr<protobuf::ControlMessage> message_;
};

} // namespace zimo
