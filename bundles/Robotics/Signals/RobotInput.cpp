// A robot command frame split into one signal per target: the frame's
// values go, in order, to the targets that take values, and its control
// events to the control-event targets.

#include <spdlog/spdlog.h>

#include "bundles/Robotics/Robotics.h"

namespace Korvo::Robotics::Signals {

namespace {

using Physics::Signals::InputSignal;
using Targets = std::vector<std::shared_ptr<Physics::Signals::Input>>;
using InputSignals = std::vector<std::shared_ptr<InputSignal>>;

// The targets that take values and those that take control events, each in
// target order. An empty target takes neither.
std::pair<Targets, Targets> splitTargets(const Targets& targets, const std::string& robotInput) {
    const long controlEvent = Physics::Signals::InputOutputType().ControlEvent();
    std::pair<Targets, Targets> split;
    for (size_t i = 0; i < targets.size(); ++i) {
        if (!targets[i]) {
            SPDLOG_ERROR("RobotInput {} has no target at position {} - it takes no signal", robotInput, i);
            continue;
        }
        (targets[i]->type() == controlEvent ? split.second : split.first).push_back(targets[i]);
    }
    return split;
}

void appendValueSignals(const std::vector<std::shared_ptr<Physics::Signals::RealValue>>& values,
                        const Targets& targets, InputSignals& out) {
    if (values.size() != targets.size()) {
        SPDLOG_WARN(
            "RobotInputSignal contained {} values, but targets had {} value targets - will not propagate value "
            "signals!",
            values.size(), targets.size());
        return;
    }
    for (size_t i = 0; i < values.size(); ++i) {
        if (!values[i]) {
            SPDLOG_ERROR("RobotInputSignal has no value at position {} - {} gets no signal", i, targets[i]->getName());
            continue;
        }
        out.push_back(Physics::Signals::RealInputSignal::create(values[i]->value(), targets[i]));
    }
}

void appendControlEventSignals(const std::vector<bool>& events, const Targets& targets, InputSignals& out) {
    if (events.size() != targets.size()) {
        SPDLOG_WARN(
            "RobotInputSignal contained {} control events, but targets had {} control events targets - will not "
            "propagate control event signals!",
            events.size(), targets.size());
        return;
    }
    for (size_t i = 0; i < events.size(); ++i) {
        out.push_back(Physics::Signals::BoolInputSignal::create(events[i], targets[i]));
    }
}

}  // namespace

InputSignals RobotInput::process(std::shared_ptr<InputSignal> signal) const {
    InputSignals out;
    auto frame = std::dynamic_pointer_cast<RobotInputSignal>(signal);
    if (!frame) {
        return out;
    }
    const auto [valueTargets, eventTargets] = splitTargets(targets_, getName());
    appendValueSignals(frame->values(), valueTargets, out);
    appendControlEventSignals(frame->control_events(), eventTargets, out);
    return out;
}

}  // namespace Korvo::Robotics::Signals
