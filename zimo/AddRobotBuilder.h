#pragma once
// Robot level of the handshake builder: the lists of the current robot.
// Name lists are replaced, type lists are appended to.

#include "zimo/HandshakeMessage.h"
#include "zimo/ValueType.h"

#include <memory>
#include <string>
#include <vector>

namespace zimo {

class AddHandshakeSensorBuilder;

class AddRobotBuilder {
public:
    virtual std::unique_ptr<HandshakeMessage> build() = 0;
    virtual AddRobotBuilder* withControlsInOrder(const std::vector<std::string>& names) = 0;
    virtual AddRobotBuilder* withControlTypesInOrder(const std::vector<ValueType>& types) = 0;
    virtual AddRobotBuilder* withJointSensorsInOrder(const std::vector<std::string>& names) = 0;
    virtual AddRobotBuilder* withJointSensors(const std::vector<ValueType>& types) = 0;
    // Starts the named sensor of the current robot, or continues it.
    virtual AddHandshakeSensorBuilder* withSensor(const std::string& name) = 0;
    virtual AddRobotBuilder* withControlEvent(const std::string& name, const ValueType& type) = 0;
    virtual AddRobotBuilder* withObjectSensors(std::vector<ValueType>& types) = 0;
    virtual AddRobotBuilder* withRobot(const std::string& name) = 0;
    virtual ~AddRobotBuilder() = default;
};

} // namespace zimo
