#pragma once
// The simulation's description of its controllable objects: their controls,
// sensors and control events, and the simulation settings.

#include "zimo/Message.h"
#include "zimo/ValueType.h"

#include <memory>
#include <string>
#include <vector>

namespace zimo {

class HandshakeMessage : public Message {
public:
    struct SimulationSettings {
        double timeStep = 0.0;
    };

    explicit HandshakeMessage(std::unique_ptr<protobuf::HandshakeMessage> message);
    ~HandshakeMessage() override;

    std::string debugString() const override;
    MessageType messageType() const override;
    std::string serializeToBytes() const override;

    // Object names in sorted order, which is not the order of insertion.
    std::vector<std::string> objects() const;
    ValueType controlType() const;
    // A time step of 0.0 when the message carries no settings.
    SimulationSettings simulationSettings() const;

    // The accessors below throw std::out_of_range for an absent object,
    // event or sensor name.
    std::vector<std::string> controlsInOrder(const std::string& object) const;
    std::vector<ValueType> controlTypesInOrder(const std::string& object) const;
    std::vector<std::string> jointSensorsInOrder(const std::string& object) const;
    std::vector<ValueType> jointSensors(const std::string& object) const;
    std::vector<ValueType> objectSensors(const std::string& object) const;
    // Event names in sorted order.
    std::vector<std::string> controlEvents(const std::string& object) const;
    ValueType controlEvent(const std::string& object, const std::string& event) const;
    std::vector<ValueType> sensors(const std::string& object, const std::string& sensor) const;

private:
    const protobuf::HandshakeMessage_Object& object(const std::string& name) const;

    std::unique_ptr<protobuf::HandshakeMessage> message_;
};

// Views a received message of kind 1 as a handshake. Throws std::invalid_argument
// for a message of another kind (which is then released).
std::unique_ptr<HandshakeMessage> toHandshakeMessage(std::unique_ptr<Message> message);

} // namespace zimo
