#pragma once
// Builds the simulation's handshake reply through its three levels.

#include "zimo/AddHandshakeSensorBuilder.h"
#include "zimo/AddRobotBuilder.h"
#include "zimo/HandshakeMessageBuilder.h"

namespace zimo {

class HandshakeMessageBuilderImpl : public HandshakeMessageBuilder,
                                    private AddRobotBuilder,
                                    private AddHandshakeSensorBuilder {
public:
    // A handshake of the current version; everything else empty.
    static std::unique_ptr<HandshakeMessageBuilderImpl> builder();

    explicit HandshakeMessageBuilderImpl(std::unique_ptr<protobuf::HandshakeMessage> message);
    ~HandshakeMessageBuilderImpl() override;

    // Hands the message over. Any call after it, and a robot or sensor
    // setter before a robot or sensor was started, throws std::logic_error.
    std::unique_ptr<HandshakeMessage> build() override;

    HandshakeMessageBuilder* withSimulationSettings(const HandshakeMessage::SimulationSettings& settings) override;
    HandshakeMessageBuilder* withControlType(const ValueType& type) override;
    AddRobotBuilder* withRobot(const std::string& name) override;

    AddRobotBuilder* withControlsInOrder(const std::vector<std::string>& names) override;
    AddRobotBuilder* withControlTypesInOrder(const std::vector<ValueType>& types) override;
    AddRobotBuilder* withJointSensorsInOrder(const std::vector<std::string>& names) override;
    AddRobotBuilder* withJointSensors(const std::vector<ValueType>& types) override;
    AddHandshakeSensorBuilder* withSensor(const std::string& name) override;
    AddRobotBuilder* withControlEvent(const std::string& name, const ValueType& type) override;
    AddRobotBuilder* withObjectSensors(std::vector<ValueType>& types) override;

    AddRobotBuilder* withTypesInOrder(const std::vector<ValueType>& types) override;

private:
    protobuf::HandshakeMessage& message();
    protobuf::HandshakeMessage_Object& robot();
    protobuf::HandshakeMessage_Sensors& sensor();

    std::unique_ptr<protobuf::HandshakeMessage> message_;
    protobuf::HandshakeMessage_Object* robot_ = nullptr;
    protobuf::HandshakeMessage_Sensors* sensor_ = nullptr;
};

} // namespace zimo
