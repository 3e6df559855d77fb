#pragma once
// The simulation's sensor values, per object: joint value lists, object
// values and named sensors, and the simulated time.

#include "zimo/Message.h"
#include "zimo/SensorValue.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace zimo {

class SensorMessage : public Message {
public:
    explicit SensorMessage(std::unique_ptr<protobuf::SensorMessage> message);
    ~SensorMessage() override;

    std::string debugString() const override;
    MessageType messageType() const override;
    std::string serializeToBytes() const override;

    // 0.0 when the message carries no simulation variables.
    double simulatedTime() const;

    // Named sensor values. The accessors throw std::runtime_error for a value
    // of the wrong kind, and std::out_of_range for an absent object or sensor
    // name or an index outside the list.
    std::vector<SensorValue> sensor(const std::string& object, const std::string& sensor) const;
    bool sensorBool(const std::string& object, const std::string& sensor, int index) const;
    double sensorDouble(const std::string& object, const std::string& sensor, int index) const;
    std::array<double, 3> sensorVec3(const std::string& object, const std::string& sensor, int index) const;

    // Joint value lists and object values; std::out_of_range for an absent object.
    std::vector<double> angles(const std::string& object) const;
    std::vector<double> angularVelocities(const std::string& object) const;
    std::vector<double> torques(const std::string& object) const;
    // The first roll-pitch-yaw or position object value; std::runtime_error when there is none.
    std::array<double, 3> objectRPY(const std::string& object) const;
    std::array<double, 3> objectPosition(const std::string& object) const;

private:
    const protobuf::SensorMessage_Object& object(const std::string& name) const;
    const protobuf::SensorMessage_Sensors& sensors(const std::string& object, const std::string& sensor) const;
    const protobuf::SensorMessage_Sensor& entry(const std::string& object, const std::string& sensor,
                                                int index) const;

    std::unique_ptr<protobuf::SensorMessage> message_;
};

// Views a received message of kind 3 as a sensor message. Throws
// std::invalid_argument for a message of another kind (which is then released).
std::unique_ptr<SensorMessage> toSensorMessage(std::unique_ptr<Message> message);

} // namespace zimo
