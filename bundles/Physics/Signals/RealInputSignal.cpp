// A number for one input, made by system code for received values.

#include "bundles/Physics/Physics.h"

namespace Korvo::Physics::Signals {

// The value is stored as given (no range check); the signal shares the
// caller's input, and an empty target is kept empty.
std::shared_ptr<RealInputSignal> RealInputSignal::create(double value, std::shared_ptr<Input> target) {
    auto signal = std::make_shared<RealInputSignal>();
    signal->value_ = value;
    signal->target_ = std::move(target);
    return signal;
}

}  // namespace Korvo::Physics::Signals
