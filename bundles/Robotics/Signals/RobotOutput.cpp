// One robot measurement frame gathered from the output signals of a step.
// A signal belongs to an output when its source bears the output's name; a
// joint output feeds the angles, angular velocities or torques by its type.

#include <spdlog/spdlog.h>

#include "bundles/Robotics/Robotics.h"

namespace Korvo::Robotics::Signals {

namespace {

using Physics::Signals::Output;
using Physics::Signals::OutputSignal;
using Physics::Signals::Value;
using Physics::Signals::ValueOutputSignal;

// The step's signals that have a source; the others are reported once.
std::vector<std::shared_ptr<OutputSignal>> sourcedSignals(const std::vector<std::shared_ptr<OutputSignal>>& signals,
                                                          const std::string& robotOutput) {
    std::vector<std::shared_ptr<OutputSignal>> out;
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

// The value output signals whose source is named `name`, in signal order.
std::vector<std::shared_ptr<ValueOutputSignal>> signalsFrom(const std::string& name,
                                                            const std::vector<std::shared_ptr<OutputSignal>>& signals) {
    std::vector<std::shared_ptr<ValueOutputSignal>> out;
    for (const auto& signal : signals) {
        const auto source = signal->source()->getName();
        if (source != name) {
            continue;
        }
        if (auto valueSignal = std::dynamic_pointer_cast<ValueOutputSignal>(signal)) {
            out.push_back(std::move(valueSignal));
        } else {
            SPDLOG_ERROR("Signal from {} is not a ValueOutputSignal", source);
        }
    }
    return out;
}

void appendValuesFrom(const std::string& name, const std::vector<std::shared_ptr<OutputSignal>>& signals,
                      std::vector<std::shared_ptr<Value>>& values) {
    for (const auto& signal : signalsFrom(name, signals)) {
        values.push_back(signal->value());
    }
}

void append(std::vector<std::shared_ptr<ValueOutputSignal>>& to, std::vector<std::shared_ptr<ValueOutputSignal>> more) {
    to.insert(to.end(), more.begin(), more.end());
}

}  // namespace

std::shared_ptr<OutputSignal> RobotOutput::process(std::shared_ptr<Output> output,
                                                   std::vector<std::shared_ptr<OutputSignal>> signals) const {
    const auto sourced = sourcedSignals(signals, getName());
    const Physics::Signals::InputOutputType codes;
    std::vector<std::shared_ptr<ValueOutputSignal>> angles, angularVelocities, torques;
    for (const auto& joint : joint_sources_) {
        if (!joint) {
            SPDLOG_ERROR("RobotOutput {} has an empty joint source - it is skipped", getName());
        } else if (joint->type() == codes.Angle()) {
            append(angles, signalsFrom(joint->getName(), sourced));
        } else if (joint->type() == codes.AngularVelocity1D()) {
            append(angularVelocities, signalsFrom(joint->getName(), sourced));
        } else if (joint->type() == codes.Torque1D()) {
            append(torques, signalsFrom(joint->getName(), sourced));
        } else {
            SPDLOG_ERROR("Unsupported named source {} in RobotOutput {}", joint->getName(), getName());
        }
    }

    std::vector<std::shared_ptr<Value>> objectValues;
    for (const auto& source : object_sources_) {
        if (!source) {
            SPDLOG_ERROR("RobotOutput {} has an empty object source - it is skipped", getName());
            continue;
        }
        appendValuesFrom(source->getName(), sourced, objectValues);
    }

    std::vector<std::shared_ptr<SensorValues>> sensorValues;
    for (const auto& sensor : sensors_) {
        if (!sensor) {
            SPDLOG_ERROR("RobotOutput {} has an empty sensor - it is skipped", getName());
            continue;
        }
        std::vector<std::shared_ptr<Value>> values;
        for (const auto& sensorOutput : sensor->outputs()) {
            if (!sensorOutput) {
                SPDLOG_ERROR("Sensor {} has an empty output - it is skipped", sensor->getName());
                continue;
            }
            appendValuesFrom(sensorOutput->getName(), sourced, values);
        }
        const auto name = sensor->reference_id().empty() ? sensor->getName() : sensor->reference_id();
        sensorValues.push_back(SensorValues::create(name, std::move(values)));
    }
    return RobotOutputSignal::create(std::move(angles), std::move(angularVelocities), std::move(torques),
                                     std::move(objectValues), std::move(sensorValues), std::move(output));
}

}  // namespace Korvo::Robotics::Signals
