// A robot command frame made from plain numbers: each number gets a real
// value object of its own.

#include "bundles/Robotics/Robotics.h"

namespace Korvo::Robotics::Signals {

std::shared_ptr<RobotInputSignal> RobotInputSignal::create(std::vector<double> values,
                                                           std::vector<bool> control_events,
                                                           std::shared_ptr<Physics::Signals::Input> target) {
    auto signal = std::make_shared<RobotInputSignal>();
    signal->target_ = std::move(target);
    for (double number : values) {
        auto value = std::make_shared<Physics::Signals::RealValue>();
        value->setDynamic("value", Core::Any(number));
        signal->values_.push_back(std::move(value));
    }
    signal->control_events_ = std::move(control_events);
    return signal;
}

}  // namespace Korvo::Robotics::Signals
