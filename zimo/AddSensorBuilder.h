#pragma once
// Sensor level of the sensor message builder: each call appends one value
// to the current named sensor.

#include "zimo/SensorMessage.h"

#include <array>
#include <memory>
#include <string>

namespace zimo {

class AddSensorValuesBuilder;

class AddSensorBuilder {
public:
    virtual AddSensorBuilder* withAngle(double angle) = 0;
    virtual AddSensorBuilder* withAngularVelocity1d(double velocity) = 0;
    virtual AddSensorBuilder* withTorque1d(double torque) = 0;
    virtual AddSensorBuilder* withPosition_(const std::array<double, 3>& position) = 0;
    virtual AddSensorBuilder* withRPY_(const std::array<double, 3>& rpy) = 0;
    virtual AddSensorBuilder* withActivated(bool activated) = 0;
    virtual AddSensorBuilder* withAcceleration3d(const std::array<double, 3>& acceleration) = 0;
    virtual AddSensorBuilder* withForce3d(const std::array<double, 3>& force) = 0;
    virtual AddSensorBuilder* withTorque3d(const std::array<double, 3>& torque) = 0;
    virtual AddSensorBuilder* withAngularAcceleration3d(const std::array<double, 3>& acceleration) = 0;
    virtual AddSensorBuilder* withVelocity3d(const std::array<double, 3>& velocity) = 0;
    virtual AddSensorBuilder* withAngularVelocity3d(const std::array<double, 3>& velocity) = 0;
    virtual std::unique_ptr<SensorMessage> build() = 0;
    virtual AddSensorValuesBuilder* object(const std::string& name) = 0;

protected:
    // The builder is never destroyed through this interface.
    ~AddSensorBuilder() = default;
};

} // namespace zimo
