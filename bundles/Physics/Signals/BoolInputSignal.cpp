// An on/off value for one input, made by system code for control events.

#include "bundles/Physics/Physics.h"

namespace Korvo::Physics::Signals {

// The signal shares the caller's input; an empty target is kept empty.
std::shared_ptr<BoolInputSignal> BoolInputSignal::create(bool value, std::shared_ptr<Input> target) {
    auto signal = std::make_shared<BoolInputSignal>();
    signal->value_ = value;
    signal->target_ = std::move(target);
    return signal;
}

}  // namespace Korvo::Physics::Signals
