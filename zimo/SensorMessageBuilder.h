#pragma once
// Message level of the sensor message builder: simulated time, objects.

#include <string>

namespace zimo {

class AddSensorValuesBuilder;

class SensorMessageBuilder {
public:
    // Starts the named object's entry, or continues it when the name was given before.
    virtual AddSensorValuesBuilder* object(const std::string& name) = 0;
    virtual AddSensorValuesBuilder* withSimulatedTime(double time) = 0;
    virtual ~SensorMessageBuilder() = default;
};

} // namespace zimo
