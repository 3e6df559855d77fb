// A robot measurement frame: the joint signals read as the quantity of their
// list, the object and sensor values kept as given.

#include <spdlog/spdlog.h>

#include "bundles/Robotics/Robotics.h"

namespace Korvo::Robotics::Signals {

namespace {

using Physics::Signals::ValueOutputSignal;

// Reads every signal with `read`, which throws for a value of another
// quantity; an empty entry is reported and skipped.
void readAll(const std::vector<std::shared_ptr<ValueOutputSignal>>& signals,
             double (ValueOutputSignal::*read)() const, const char* list, std::vector<double>& out) {
    for (const auto& signal : signals) {
        if (!signal) {
            SPDLOG_ERROR("RobotOutputSignal was given an empty signal among its {} - it is skipped", list);
            continue;
        }
        out.push_back(((*signal).*read)());
    }
}

}  // namespace

std::shared_ptr<RobotOutputSignal> RobotOutputSignal::create(
    std::vector<std::shared_ptr<ValueOutputSignal>> source_angle_signals,
    std::vector<std::shared_ptr<ValueOutputSignal>> source_angular_velocity_signals,
    std::vector<std::shared_ptr<ValueOutputSignal>> source_torque_signals,
    std::vector<std::shared_ptr<Physics::Signals::Value>> object_values,
    std::vector<std::shared_ptr<SensorValues>> sensor_values, std::shared_ptr<Physics::Signals::Output> source) {
    auto signal = std::make_shared<RobotOutputSignal>();
    signal->source_ = std::move(source);
    readAll(source_angle_signals, &ValueOutputSignal::asAngle, "angles", signal->angles_);
    readAll(source_angular_velocity_signals, &ValueOutputSignal::asAngularVelocity1D, "angular velocities",
            signal->angular_velocities_);
    readAll(source_torque_signals, &ValueOutputSignal::asTorque1D, "torques", signal->torques_);
    signal->object_values_ = std::move(object_values);
    signal->sensor_values_ = std::move(sensor_values);
    return signal;
}

}  // namespace Korvo::Robotics::Signals
