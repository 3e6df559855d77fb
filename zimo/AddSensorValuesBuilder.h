#pragma once
// Object level of the sensor message builder: joint value lists (replaced),
// object values (appended) and named sensors of the current object.

#include "zimo/SensorMessage.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace zimo {

class AddSensorBuilder;

class AddSensorValuesBuilder {
public:
    virtual AddSensorValuesBuilder* object(const std::string& name) = 0;
    virtual AddSensorValuesBuilder* withAngles(const std::vector<double>& angles) = 0;
    virtual AddSensorValuesBuilder* withAngularVelocities(const std::vector<double>& velocities) = 0;
    virtual AddSensorValuesBuilder* withTorques(const std::vector<double>& torques) = 0;
    virtual AddSensorValuesBuilder* withPosition(const std::array<double, 3>& position) = 0;
    virtual AddSensorValuesBuilder* withRPY(const std::array<double, 3>& rpy) = 0;
    // Starts the named sensor of the current object afresh.
    virtual AddSensorBuilder* withSensor(const std::string& name) = 0;
    virtual std::unique_ptr<SensorMessage> build() = 0;
    virtual ~AddSensorValuesBuilder() = default;
};

} // namespace zimo
