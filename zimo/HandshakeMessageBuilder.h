#pragma once
// Message level of the handshake builder: settings, control type, robots.

#include "zimo/HandshakeMessage.h"
#include "zimo/ValueType.h"

#include <memory>
#include <string>

namespace zimo {

class AddRobotBuilder;

class HandshakeMessageBuilder {
public:
    virtual std::unique_ptr<HandshakeMessage> build() = 0;
    virtual HandshakeMessageBuilder* withSimulationSettings(const HandshakeMessage::SimulationSettings& settings) = 0;
    virtual HandshakeMessageBuilder* withControlType(const ValueType& type) = 0;
    // Starts the named robot's entry, or continues it when the name was given before.
    virtual AddRobotBuilder* withRobot(const std::string& name) = 0;
    virtual ~HandshakeMessageBuilder() = default;
};

} // namespace zimo
