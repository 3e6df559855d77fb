#include "korvo.zan/remote/ZimoOutputListener.h"

#include <spdlog/spdlog.h>

#include <array>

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

std::array<double, 3> xyz(const Values::Vec3Value& value) {
    const auto v = value.value();
    return v ? std::array<double, 3>{v->x(), v->y(), v->z()} : std::array<double, 3>{0, 0, 0};
}

// The dotted name of the robot that holds the signal's output, or empty.
std::string full_robot_name_from(const RobotOutputSignal& signal) {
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
    if (sensor.size() > robot.size() && sensor.compare(0, robot.size(), robot) == 0) {
        return sensor.substr(robot.size() + 1);
    }
    return sensor;
}

// Adds one sensor value as the first value class it is, in the order the
// classes are tested; false for a value of no sendable class.
bool addSensorValue(zimo::AddSensorBuilder& sensor, const Values::Value* value) {
    if (auto* v = dynamic_cast<const Values::AngularVelocity1DValue*>(value)) {
        sensor.withAngularVelocity1d(v->value());
    } else if (auto* v = dynamic_cast<const Values::AngleValue*>(value)) {
        sensor.withAngle(v->value());
    } else if (auto* v = dynamic_cast<const Values::Torque1DValue*>(value)) {
        sensor.withTorque1d(v->value());
    } else if (auto* v = dynamic_cast<const Values::Position3DValue*>(value)) {
        sensor.withPosition_(xyz(*v));
    } else if (auto* v = dynamic_cast<const Values::RPYvalue*>(value)) {
        sensor.withRPY_(xyz(*v));
    } else if (auto* v = dynamic_cast<const Values::AngularAcceleration3DValue*>(value)) {
        sensor.withAngularAcceleration3d(xyz(*v));
    } else if (auto* v = dynamic_cast<const Values::Acceleration3DValue*>(value)) {
        sensor.withAcceleration3d(xyz(*v));
    } else if (auto* v = dynamic_cast<const Values::AngularVelocity3DValue*>(value)) {
        sensor.withAngularVelocity3d(xyz(*v));
    } else if (auto* v = dynamic_cast<const Values::Velocity3DValue*>(value)) {
        sensor.withVelocity3d(xyz(*v));
    } else {
        return false;
    }
    return true;
}

void addRobot(zimo::SensorMessageBuilderImpl& builder, const RobotOutputSignal& signal, const std::string& name) {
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
    const std::string fullName = full_robot_name_from(signal);
    for (const auto& sensor : sensorValues) {
        if (!sensor) {
            continue;
        }
        const std::string sensorName = sensor->name();
        zimo::AddSensorBuilder* values = robot->withSensor(shortSensorName(sensorName, fullName));
        for (const auto& value : sensor->values()) {
            if (!addSensorValue(*values, value.get())) {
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

void ZimoOutputListener::sendResetMessage() { reset_pending = true; }

void ZimoOutputListener::post(const zan::TimeStamp& time) { SPDLOG_WARN("::post({})", time); }

void ZimoOutputListener::last(const zan::TimeStamp& time) {
    if (!server || server->must_recv()) {
        SPDLOG_WARN("Must recv - skipping signal output");
        return;
    }
    if (reset_pending) {
        SPDLOG_TRACE("Sending ResetMessage - skipping signal output");
        server->send(*zimo::ResetMessageBuilder::builder()->build());
        reset_pending = false;
        return;
    }
    sendSensors(time);
}

void ZimoOutputListener::sendSensors(const zan::TimeStamp& time) {
    const OutputSignalQueue signals = Signals::getOutputSignals();
    auto builder = zimo::SensorMessageBuilderImpl::builder();
    for (const auto& signal : signals) {
        const bool isRobot = signal && robot_signal_classes.of(*signal, [](const Values::OutputSignal& any) {
            return dynamic_cast<const RobotOutputSignal*>(&any) != nullptr;
        });
        if (!isRobot) {
            continue;
        }
        const auto* robot = static_cast<const RobotOutputSignal*>(signal.get());
        const std::string name = robot_name_from(*robot);
        if (!name.empty()) {
            addRobot(*builder, *robot, name);
        }
    }
    server->send(*builder->withSimulatedTime(time)->build());
}

std::string ZimoOutputListener::robot_name_from(const RobotOutputSignal& signal) {
    return Internal::strip_prefix_from_name(full_robot_name_from(signal));
}

}  // namespace KorvoZan
