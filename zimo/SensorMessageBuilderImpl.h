#pragma once
// Builds the simulation's sensor message through its three levels.

#include "zimo/AddSensorBuilder.h"
#include "zimo/AddSensorValuesBuilder.h"
#include "zimo/SensorMessageBuilder.h"

namespace zimo {

class SensorMessageBuilderImpl : private SensorMessageBuilder,
                                 private AddSensorValuesBuilder,
                                 private AddSensorBuilder {
public:
    // A sensor message with no objects and no simulated time.
    static std::unique_ptr<SensorMessageBuilderImpl> builder();

    explicit SensorMessageBuilderImpl(std::unique_ptr<protobuf::SensorMessage> message);
    ~SensorMessageBuilderImpl() override;

    // Hands the message over. Any call after it, and an object or sensor
    // setter before an object or sensor was started, throws std::logic_error.
    std::unique_ptr<SensorMessage> build() override;

    AddSensorValuesBuilder* object(const std::string& name) override;
    AddSensorValuesBuilder* withSimulatedTime(double time) override;

    AddSensorValuesBuilder* withAngles(const std::vector<double>& angles) override;
    AddSensorValuesBuilder* withAngularVelocities(const std::vector<double>& velocities) override;
    AddSensorValuesBuilder* withTorques(const std::vector<double>& torques) override;
    AddSensorValuesBuilder* withPosition(const std::array<double, 3>& position) override;
    AddSensorValuesBuilder* withRPY(const std::array<double, 3>& rpy) override;
    AddSensorBuilder* withSensor(const std::string& name) override;

    AddSensorBuilder* withAngle(double angle) override;
    AddSensorBuilder* withAngularVelocity1d(double velocity) override;
    AddSensorBuilder* withTorque1d(double torque) override;
    AddSensorBuilder* withPosition_(const std::array<double, 3>& position) override;
    AddSensorBuilder* withRPY_(const std::array<double, 3>& rpy) override;
    AddSensorBuilder* withActivated(bool activated) override;
    AddSensorBuilder* withAcceleration3d(const std::array<double, 3>& acceleration) override;
    AddSensorBuilder* withForce3d(const std::array<double, 3>& force) override;
    AddSensorBuilder* withTorque3d(const std::array<double, 3>& torque) override;
    AddSensorBuilder* withAngularAcceleration3d(const std::array<double, 3>& acceleration) override;
    AddSensorBuilder* withVelocity3d(const std::array<double, 3>& velocity) override;
    AddSensorBuilder* withAngularVelocity3d(const std::array<double, 3>& velocity) override;

private:
    protobuf::SensorMessage& message();
    protobuf::SensorMessage_Object& currentObject();
    // A new value at the end of the current sensor's list.
    protobuf::SensorMessage_Sensor& addValue();

    std::unique_ptr<protobuf::SensorMessage> message_;
    protobuf::SensorMessage_Object* object_ = nullptr;
    protobuf::SensorMessage_Sensors* sensor_ = nullptr;
};

} // namespace zimo
