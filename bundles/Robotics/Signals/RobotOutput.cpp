// One robot measurement frame gathered from the output signals of a step.
// A signal belongs to an output when its source bears the output's name; a
// joint output feeds the angles, angular velocities or torques by its type.

#include <spdlog/spdlog.h>

#include "bundles/Robotics/Robotics.h"

namespace Korvo::Robotics::Signals {

namespace {

using Physics::Signals::Output;
using Physics::Signals::OutputSignal;
using OutputSignals = std::vector<std::shared_ptr<OutputSignal>>;
using ValueSignals = std::vector<std::shared_ptr<Physics::Signals::ValueOutputSignal>>;
using Values = std::vector<std::shared_ptr<Physics::Signals::Value>>;

// The step's signals that have a source; the others are reported once.
OutputSignals sourcedSignals(const OutputSignals& signals, const std::string& robotOutput) {
    OutputSignals out;
    for (const auto& signal : signals) {
        if (!signal) {
            SPDLOG_ERROR("RobotOutput {} was given an empty output signal - it is skipped", robotOutput);
        } else if (!signal->source()) {
            SPDLOG_ERROR("RobotOutput {} was given an output signal without source - it is skipped", robotOutput);
        } else {
            out.push_back(signal);
        }
    }
    return out;
}

// Appends the value output signals whose source is named `name`, in signal order.
void appendSignalsFrom(const std::string& name, const OutputSignals& signals, ValueSignals& out) {
    for (const auto& signal : signals) {
        const auto source = signal->source()->getName();
        if (source != name) {
            continue;
        }
        if (auto valueSignal = std::dynamic_pointer_cast<Physics::Signals::ValueOutputSignal>(signal)) {
            out.push_back(std::move(valueSignal));
        } else {
            SPDLOG_ERROR("Signal from {} is not a ValueOutputSignal", source);
        }
    }
}

// Appends the values of the signals from each output, output by output;
// `holder` and `kind` name an empty output in the report.
void appendValuesFrom(const std::vector<std::shared_ptr<Output>>& outputs, const OutputSignals& signals,
                      const std::string& holder, const char* kind, Values& out) {
    for (const auto& output : outputs) {
        if (!output) {
            SPDLOG_ERROR("{} has an empty {} - it is skipped", holder, kind);
            continue;
        }
        ValueSignals matching;
        appendSignalsFrom(output->getName(), signals, matching);
        for (const auto& signal : matching) {
            out.push_back(signal->value());
        }
    }
}

struct JointSignals {
    ValueSignals angles, angularVelocities, torques;
};

JointSignals jointSignals(const std::vector<std::shared_ptr<Output>>& joints, const OutputSignals& signals,
                          const std::string& robotOutput) {
    const Physics::Signals::InputOutputType codes;
    JointSignals out;
    for (const auto& joint : joints) {
        if (!joint) {
            SPDLOG_ERROR("RobotOutput {} has an empty joint source - it is skipped", robotOutput);
        } else if (joint->type() == codes.Angle()) {
            appendSignalsFrom(joint->getName(), signals, out.angles);
        } else if (joint->type() == codes.AngularVelocity1D()) {
            appendSignalsFrom(joint->getName(), signals, out.angularVelocities);
        } else if (joint->type() == codes.Torque1D()) {
            appendSignalsFrom(joint->getName(), signals, out.torques);
        } else {
            SPDLOG_ERROR("Unsupported named source {} in RobotOutput {}", joint->getName(), robotOutput);
        }
    }
    return out;
}

// One record per sensor, named by its reference id or else by the sensor itself.
std::vector<std::shared_ptr<SensorValues>> sensorValues(const std::vector<std::shared_ptr<Sensor>>& sensors,
                                                        const OutputSignals& signals,
                                                        const std::string& robotOutput) {
    std::vector<std::shared_ptr<SensorValues>> out;
    for (const auto& sensor : sensors) {
        if (!sensor) {
            SPDLOG_ERROR("RobotOutput {} has an empty sensor - it is skipped", robotOutput);
            continue;
        }
        Values values;
        appendValuesFrom(sensor->outputs(), signals, "Sensor " + sensor->getName(), "output", values);
        const auto name = sensor->reference_id().empty() ? sensor->getName() : sensor->reference_id();
        out.push_back(SensorValues::create(name, std::move(values)));
    }
    return out;
}

}  // namespace

std::shared_ptr<OutputSignal> RobotOutput::process(std::shared_ptr<Output> output, OutputSignals signals) const {
    const auto name = getName();
    const auto sourced = sourcedSignals(signals, name);
    auto joints = jointSignals(joint_sources_, sourced, name);
    Values objectValues;
    appendValuesFrom(object_sources_, sourced, "RobotOutput " + name, "object source", objectValues);
    return RobotOutputSignal::create(std::move(joints.angles), std::move(joints.angularVelocities),
                                     std::move(joints.torques), std::move(objectValues),
                                     sensorValues(sensors_, sourced, name), std::move(output));
}

}  // namespace Korvo::Robotics::Signals
