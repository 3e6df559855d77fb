/*
 * Reads measured values out of a protobuf sensor message, by object name, sensor name and index.
 * The private lookups build on each other: entry() calls sensors(), which calls object(), and each
 * throws std::out_of_range for what it cannot find. The typed getters then compare the kind the
 * entry holds with the one asked for and throw std::runtime_error on a mismatch. As the two
 * exception types are unrelated below std::exception, a handler for one does not catch the other.
 */
#include "zimo/SensorMessage.h"

#include <stdexcept>

namespace zimo {

namespace {

using Sensor = protobuf::SensorMessage_Sensor;
using Vec3 = protobuf::SensorMessage_Vec3;

// Takes the first three numbers and ignores further ones: {1, 2, 3, 4} gives {1, 2, 3}, while {1,
// 2} throws. The owner is passed only for the error text, since the bare vector does not show
// which kind of entry it came from.
std::array<double, 3> toArray(const Vec3& vec, const Sensor& owner) {
    if (vec.arr_size() < 3)
        throw std::runtime_error("Vec3 with fewer than three numbers: " + owner.DebugString());
    return {vec.arr(0), vec.arr(1), vec.arr(2)};
}

// The three-component member that the entry holds, or null.
const Vec3* vec3Of(const Sensor& sensor) {
    switch (sensor.value_case()) {
    case Sensor::kPosition: return &sensor.position();
    case Sensor::kRpy: return &sensor.rpy();
    case Sensor::kAcceleration3D: return &sensor.acceleration3d();
    case Sensor::kForce3D: return &sensor.force3d();
    case Sensor::kTorque3D: return &sensor.torque3d();
    case Sensor::kAngularAcceleration3D: return &sensor.angularacceleration3d();
    case Sensor::kVelocity3D: return &sensor.velocity3d();
    case Sensor::kAngularVelocity3D: return &sensor.angularvelocity3d();
    default: return nullptr;
    }
}

// Scalar and bool kinds store their value and return at once. The vector kinds only set the kind
// and break, leaving the shared code after the switch to fetch the numbers.
SensorValue toSensorValue(const Sensor& sensor) {
    SensorValue result;
    switch (sensor.value_case()) {
    case Sensor::kAngle: result.kind = Angle; result.value.number = sensor.angle(); return result;
    case Sensor::kAngularVelocity1D:
        result.kind = AngularVelocity1D;
        result.value.number = sensor.angularvelocity1d();
        return result;
    case Sensor::kTorque1D: result.kind = Torque1D; result.value.number = sensor.torque1d(); return result;
    case Sensor::kActivated: result.kind = Activated; result.value.flag = sensor.activated(); return result;
    case Sensor::kPosition: result.kind = Position; break;
    case Sensor::kRpy: result.kind = RPY; break;
    case Sensor::kAcceleration3D: result.kind = Acceleration3D; break;
    case Sensor::kForce3D: result.kind = Force3D; break;
    case Sensor::kTorque3D: result.kind = Torque3D; break;
    case Sensor::kAngularAcceleration3D: result.kind = AngularAcceleration3D; break;
    case Sensor::kVelocity3D: result.kind = Velocity3D; break;
    case Sensor::kAngularVelocity3D: result.kind = AngularVelocity3D; break;
    // Also reached by an entry in which no value is set.
    default: throw std::runtime_error("Return not implemented for " + sensor.DebugString());
    }
    // The dereference relies on the kinds that break above being exactly those for which vec3Of
    // returns a pointer. A new vector kind must therefore be added to both switches.
    result.value.vec3 = toArray(*vec3Of(sensor), sensor);
    return result;
}

} // namespace

SensorMessage::SensorMessage(std::unique_ptr<protobuf::SensorMessage> message) : message_(std::move(message)) {}

SensorMessage::~SensorMessage() = default;

std::string SensorMessage::debugString() const {
    return message_->DebugString();
}

MessageType SensorMessage::messageType() const {
    return message_->messagetype();
}

std::string SensorMessage::serializeToBytes() const {
    return Internal::encode(*message_);
}

double SensorMessage::simulatedTime() const {
    // Without simvars this reads protobuf's default instance, so it does not throw.
    return message_->simvars().simulatedtime();
}

// Converts the entries in message order. A sensor without entries gives an empty vector, but a
// single entry that cannot be converted throws and no partial list is returned.
std::vector<SensorValue> SensorMessage::sensor(const std::string& object, const std::string& sensor) const {
    std::vector<SensorValue> values;
    for (const auto& entry : sensors(object, sensor).sensor())
        values.push_back(toSensorValue(entry));
    return values;
}

bool SensorMessage::sensorBool(const std::string& object, const std::string& sensor, int index) const {
    const auto& value = entry(object, sensor, index);
    if (value.value_case() != Sensor::kActivated)
        throw std::runtime_error("Not a bool: " + value.DebugString());
    return value.activated();
}

// Accepts any of the three scalar kinds without telling the caller which one it was; sensor()
// reports the kind as well.
double SensorMessage::sensorDouble(const std::string& object, const std::string& sensor, int index) const {
    const auto& value = entry(object, sensor, index);
    switch (value.value_case()) {
    case Sensor::kAngle: return value.angle();
    case Sensor::kAngularVelocity1D: return value.angularvelocity1d();
    case Sensor::kTorque1D: return value.torque1d();
    default: throw std::runtime_error("Not a double: " + value.DebugString());
    }
}

std::array<double, 3> SensorMessage::sensorVec3(const std::string& object, const std::string& sensor,
                                                int index) const {
    const auto& value = entry(object, sensor, index);
    // The null result doubles as the kind check, so any of the eight vector kinds is accepted
    // here.
    const Vec3* vec = vec3Of(value);
    if (!vec)
        throw std::runtime_error("Not a Vec3: " + value.DebugString());
    return toArray(*vec, value);
}

// This and the next two getters copy lists stored directly on the object; they do not look at its
// named sensors.
std::vector<double> SensorMessage::angles(const std::string& object) const {
    const auto& list = this->object(object).anglesensors();
    return {list.begin(), list.end()};
}

std::vector<double> SensorMessage::angularVelocities(const std::string& object) const {
    const auto& list = this->object(object).angularvelocitysensors();
    return {list.begin(), list.end()};
}

std::vector<double> SensorMessage::torques(const std::string& object) const {
    const auto& list = this->object(object).torquesensors();
    return {list.begin(), list.end()};
}

// Scans the object's own sensor list, and the first RPY entry wins if there are several. An
// unknown object throws std::out_of_range, whereas a known object without such an entry throws
// std::runtime_error.
std::array<double, 3> SensorMessage::objectRPY(const std::string& object) const {
    for (const auto& value : this->object(object).objectsensors())
        if (value.value_case() == Sensor::kRpy)
            return toArray(value.rpy(), value);
    throw std::runtime_error("RPY not found in " + debugString());
}

std::array<double, 3> SensorMessage::objectPosition(const std::string& object) const {
    for (const auto& value : this->object(object).objectsensors())
        if (value.value_case() == Sensor::kPosition)
            return toArray(value.position(), value);
    throw std::runtime_error("Position not found in " + debugString());
}

// The reference returned here, like those from sensors() and entry(), points into message_ and is
// valid only as long as this message lives.
const protobuf::SensorMessage_Object& SensorMessage::object(const std::string& name) const {
    const auto found = message_->objects().find(name);
    if (found == message_->objects().end())
        throw std::out_of_range("Object " + name + " not found in sensor message");
    return found->second;
}

const protobuf::SensorMessage_Sensors& SensorMessage::sensors(const std::string& object,
                                                             const std::string& sensor) const {
    const auto& sensors = this->object(object).sensors();
    const auto found = sensors.find(sensor);
    if (found == sensors.end())
        throw std::out_of_range("Sensor " + sensor + " not found for object " + object);
    return found->second;
}

const protobuf::SensorMessage_Sensor& SensorMessage::entry(const std::string& object, const std::string& sensor,
                                                          int index) const {
    const auto& list = sensors(object, sensor).sensor();
    // With two entries, indexes 0 and 1 pass while -1 and 2 throw; an empty sensor rejects every
    // index.
    if (index < 0 || index >= list.size())
        throw std::out_of_range("Index " + std::to_string(index) + " outside sensor " + sensor + " of object " +
                                object);
    return list.Get(index);
}

// Converts a generic message by its dynamic class, not by the kind number stored in it. A null
// pointer passes through as null, so callers must test the result.
std::unique_ptr<SensorMessage> toSensorMessage(std::unique_ptr<Message> message) {
    if (!message)
        return nullptr;
    auto* sensor = dynamic_cast<SensorMessage*>(message.get());
    if (!sensor)
        throw std::invalid_argument("Not a sensor message: " + message->debugString());
    // Must follow the successful cast: before it, the unique_ptr has to keep ownership so that the
    // throw above frees the message.
    message.release();
    return std::unique_ptr<SensorMessage>(sensor);
}

} // namespace zimo
