// A robot command frame split into one signal per target: the frame's
// values go, in order, to the targets that take values, and its control
// events to the control-event targets.

#include <spdlog/spdlog.h>

#include "bundles/Robotics/Robotics.h"

namespace Korvo::Robotics::Signals {

namespace {

using Physics::Signals::Input;
using Physics::Signals::InputSignal;

struct SplitTargets {
    std::vector<std::shared_ptr<Input>> values;
    std::vector<std::shared_ptr<Input>> controlEvents;
};

}  // namespace

std::vector<std::shared_ptr<InputSignal>> RobotInput::process(std::shared_ptr<InputSignal> signal) const {
    std::vector<std::shared_ptr<InputSignal>> out;
    auto frame = std::dynamic_pointer_cast<RobotInputSignal>(signal);
    if (!frame) {
        return out;
    }
    const long controlEvent = Physics::Signals::InputOutputType().ControlEvent();
    SplitTargets split;
    for (size_t i = 0; i < targets_.size(); ++i) {
        const auto& target = targets_[i];
        if (!target) {
            SPDLOG_ERROR("RobotInput {} has no target at position {} - it takes no signal", getName(), i);
            continue;
        }
        (target->type() == controlEvent ? split.controlEvents : split.values).push_back(target);
    }

    const auto values = frame->values();
    if (values.size() == split.values.size()) {
        for (size_t i = 0; i < values.size(); ++i) {
            if (!values[i]) {
                SPDLOG_ERROR("RobotInputSignal has no value at position {} - {} gets no signal", i,
                             split.values[i]->getName());
                continue;
            }
            out.push_back(Physics::Signals::RealInputSignal::create(values[i]->value(), split.values[i]));
        }
    } else {
        SPDLOG_WARN(
            "RobotInputSignal contained {} values, but targets had {} value targets - will not propagate value "
            "signals!",
            values.size(), split.values.size());
    }

    const auto events = frame->control_events();
    if (events.size() == split.controlEvents.size()) {
        for (size_t i = 0; i < events.size(); ++i) {
            out.push_back(Physics::Signals::BoolInputSignal::create(events[i], split.controlEvents[i]));
        }
    } else {
        SPDLOG_WARN(
            "RobotInputSignal contained {} control events, but targets had {} control events targets - will not "
            "propagate control event signals!",
            events.size(), split.controlEvents.size());
    }
    return out;
}

}  // namespace Korvo::Robotics::Signals
