/*
 * Pays the reply that a received request has left owed. At the end of a step, last first checks
 * that a reply is due, then sends either a pending reset message or, through sendSensors, the
 * current output signals. sendSensors turns each signal of a robot into one named object of a
 * single sensor message, with the helpers in the unnamed namespace translating names and values.
 * The server's state is shared with the receiving side, so exactly one message may be sent per
 * request. Two class memos live as long as the listener and are handed the type tests for signals
 * and sensor values.
 */
#include "korvo.zan/remote/ZimoOutputListener.h"

#include <spdlog/spdlog.h>

#include <array>
#include <iterator>

#include "bundles/Math/Math.h"
#include "bundles/Physics/Physics.h"
#include "bundles/Robotics/Robotics.h"
#include "korvo.zan/remote/RobotDiscovery.h"
#include "korvo.zan/signals/Signals.h"
#include "zimo/ResetMessageBuilder.h"
#include "zimo/SensorMessageBuilderImpl.h"
#include "zimo/Server.h"

namespace KorvoZan {

namespace {

namespace Values = Korvo::Physics::Signals;
using Korvo::Robotics::Signals::RobotOutputSignal;

// A value without a vector is sent as 0, 0, 0, which the receiver cannot tell from a true zero.
std::array<double, 3> xyz(const Values::Vec3Value& value) {
    const auto v = value.value();
    return v ? std::array<double, 3>{v->x(), v->y(), v->z()} : std::array<double, 3>{0, 0, 0};
}

// The dotted name of the robot that holds the signal's output, or empty.
std::string full_robot_name_from(const RobotOutputSignal& signal) {
    // A missing source, a missing owner and an owner that is not a Robot all end in the empty
    // name, because dynamic_cast of a null pointer gives null.
    const auto source = signal.source();
    const auto owner = source ? source->getOwner() : nullptr;
    if (dynamic_cast<const Korvo::Robotics::Robots::Robot*>(owner.get())) {
        return owner->getName();
    }
    SPDLOG_WARN("{} is not in a Robot - it will be ignored", source ? source->getName() : std::string());
    return "";
}

// The sensor's name without the robot's full name and the one character
// after it; a name that does not go on past the robot's name is kept whole.
std::string shortSensorName(const std::string& sensor, const std::string& robot) {
    // For robot "Scene.Arm" (9 characters), sensor "Scene.Arm.Wrist" is cut from index 10 and
    // gives "Wrist". The strict comparison of sizes keeps that index within the string, where
    // substr would otherwise throw for a sensor named just like the robot.
    if (sensor.size() > robot.size() && sensor.compare(0, robot.size(), robot) == 0) {
        return sensor.substr(robot.size() + 1);
    }
    return sensor;
}

// How a sensor value goes into the message: as the first of these value
// classes that it is, tested in this order.
struct SensorValueKind {
    // Each row pairs a test with its writer. Call add only with a value for which is returned
    // true, since the writer does not check the class again.
    bool (*is)(const Values::Value&);
    void (*add)(zimo::AddSensorBuilder&, const Values::Value&);
};

template <typename V>
bool isA(const Values::Value& value) {
    return dynamic_cast<const V*>(&value) != nullptr;
}

// Both casts here are unchecked. They hold because a row's isA test has passed first, and a new
// row must use real for a RealValue class and vec3 for a Vec3Value class.
double real(const Values::Value& value) { return static_cast<const Values::RealValue&>(value).value(); }
std::array<double, 3> vec3(const Values::Value& value) { return xyz(static_cast<const Values::Vec3Value&>(value)); }

using Sensor = zimo::AddSensorBuilder;
// The first match wins, so a class derived from another one in the table must stand above it or
// its row is never reached. The row number is the kind that sensorValueKindOf returns.
const SensorValueKind sensorValueKinds[] = {
    {&isA<Values::AngularVelocity1DValue>, [](Sensor& s, const Values::Value& v) { s.withAngularVelocity1d(real(v)); }},
    {&isA<Values::AngleValue>, [](Sensor& s, const Values::Value& v) { s.withAngle(real(v)); }},
    {&isA<Values::Torque1DValue>, [](Sensor& s, const Values::Value& v) { s.withTorque1d(real(v)); }},
    {&isA<Values::Position3DValue>, [](Sensor& s, const Values::Value& v) { s.withPosition_(vec3(v)); }},
    {&isA<Values::RPYvalue>, [](Sensor& s, const Values::Value& v) { s.withRPY_(vec3(v)); }},
    {&isA<Values::AngularAcceleration3DValue>,
     [](Sensor& s, const Values::Value& v) { s.withAngularAcceleration3d(vec3(v)); }},
    {&isA<Values::Acceleration3DValue>, [](Sensor& s, const Values::Value& v) { s.withAcceleration3d(vec3(v)); }},
    {&isA<Values::AngularVelocity3DValue>, [](Sensor& s, const Values::Value& v) { s.withAngularVelocity3d(vec3(v)); }},
    {&isA<Values::Velocity3DValue>, [](Sensor& s, const Values::Value& v) { s.withVelocity3d(vec3(v)); }},
};
constexpr int NO_SENSOR_VALUE_KIND = -1;

int sensorValueKindOf(const Values::Value& value) {
    for (int kind = 0; kind < int(std::size(sensorValueKinds)); ++kind) {
        if (sensorValueKinds[kind].is(value)) {
            return kind;
        }
    }
    return NO_SENSOR_VALUE_KIND;
}

// Adds one sensor value; false for a value of no sendable class.
bool addSensorValue(Sensor& sensor, const Values::Value* value, Internal::ClassMemo<int>& kinds) {
    // A null value gets the "no kind" code without being dereferenced. That code is -1, which can
    // never be a row number.
    const int kind = value ? kinds.of(*value, &sensorValueKindOf) : NO_SENSOR_VALUE_KIND;
    if (kind == NO_SENSOR_VALUE_KIND) {
        return false;
    }
    sensorValueKinds[kind].add(sensor, *value);
    return true;
}

// Inside this function the parameter sensorValueKinds hides the table of the same name; it is only
// passed on to addSensorValue, which reads the table itself.
void addRobot(zimo::SensorMessageBuilderImpl& builder, const RobotOutputSignal& signal, const std::string& name,
              Internal::ClassMemo<int>& sensorValueKinds) {
    zimo::AddSensorValuesBuilder* robot = builder.object(name)
                                              ->withAngles(signal.angles())
                                              ->withAngularVelocities(signal.angular_velocities())
                                              ->withTorques(signal.torques());
    for (const auto& value : signal.object_values()) {
        if (auto* rpy = dynamic_cast<const Values::RPYvalue*>(value.get())) {
            robot->withRPY(xyz(*rpy));
        } else if (auto* position = dynamic_cast<const Values::Position3DValue*>(value.get())) {
            robot->withPosition(xyz(*position));
        } else {
            SPDLOG_WARN("Ignoring object_value {} with unsupported type", value ? value->getName() : std::string());
        }
    }
    const auto sensorValues = signal.sensor_values();
    if (sensorValues.empty()) {
        return;
    }
    // Sensor names are shortened by the robot's full dotted name, not by the stripped one under
    // which the robot is sent. It is looked up only when there are sensor values.
    const std::string fullName = full_robot_name_from(signal);
    for (const auto& sensor : sensorValues) {
        if (!sensor) {
            continue;
        }
        const std::string sensorName = sensor->name();
        zimo::AddSensorBuilder* values = robot->withSensor(shortSensorName(sensorName, fullName));
        for (const auto& value : sensor->values()) {
            // An unknown value is left out alone; the sensor and its other values still go into
            // the message.
            if (!addSensorValue(*values, value.get(), sensorValueKinds)) {
                SPDLOG_WARN("Unknown Sensor Value type for {} - skipping", sensorName);
            }
        }
    }
}

}  // namespace

ZimoOutputListener::ZimoOutputListener(std::shared_ptr<zimo::Server>& server)
    : zanSDK::StepEventListener(LAST_STEP), server(server) {
    setName("ZimoOutputListener");
}

ZimoOutputListener::~ZimoOutputListener() = default;

// This only sets a flag, so several calls before the next reply still lead to one reset message.
void ZimoOutputListener::sendResetMessage() { reset_pending = true; }

void ZimoOutputListener::post(const zan::TimeStamp& time) { SPDLOG_WARN("::post({})", time); }

void ZimoOutputListener::last(const zan::TimeStamp& time) {
    // A step that runs with no request waiting must not send. Because this test comes first, a
    // pending reset also survives such steps.
    if (!server || server->must_recv()) {
        SPDLOG_WARN("Must recv - skipping signal output");
        return;
    }
    if (reset_pending) {
        SPDLOG_TRACE("Sending ResetMessage - skipping signal output");
        server->send(*zimo::ResetMessageBuilder::builder()->build());
        // Cleared only after the send, so a send that throws leaves the reset pending for the next
        // reply.
        reset_pending = false;
        return;
    }
    sendSensors(time);
}

// Checks neither the server pointer, nor whether a reply is owed, nor reset_pending. A caller
// other than last must make sure of the first two itself.
void ZimoOutputListener::sendSensors(const zan::TimeStamp& time) {
    const OutputSignalQueue signals = Signals::copyOutputSignals();
    auto builder = zimo::SensorMessageBuilderImpl::builder();
    for (const auto& signal : signals) {
        // The null test comes before the dereference, and a true result is what makes the
        // static_cast below valid.
        const bool isRobot = signal && robot_signal_classes.of(*signal, [](const Values::OutputSignal& any) {
            return dynamic_cast<const RobotOutputSignal*>(&any) != nullptr;
        });
        if (!isRobot) {
            continue;
        }
        const auto* robot = static_cast<const RobotOutputSignal*>(signal.get());
        const std::string name = robot_name_from(*robot);
        if (!name.empty()) {
            addRobot(*builder, *robot, name, sensor_value_classes);
        }
    }
    // Sent even when no robot was added, because the request is owed an answer; the message then
    // carries just the time.
    server->send(*builder->withSimulatedTime(time)->build());
}

std::string ZimoOutputListener::robot_name_from(const RobotOutputSignal& signal) {
    return Internal::strip_prefix_from_name(full_robot_name_from(signal));
}

}  // namespace KorvoZan
