#pragma once
// Sensor level of the handshake builder: the value kinds of the current sensor.

#include "zimo/HandshakeMessage.h"
#include "zimo/ValueType.h"

#include <memory>
#include <vector>

namespace zimo {

class AddRobotBuilder;

class AddHandshakeSensorBuilder {
public:
    virtual std::unique_ptr<HandshakeMessage> build() = 0;
    // Appends to the current sensor's kinds and returns to the robot level.
    virtual AddRobotBuilder* withTypesInOrder(const std::vector<ValueType>& types) = 0;
    virtual ~AddHandshakeSensorBuilder() = default;
};

} // namespace zimo
