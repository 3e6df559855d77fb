// A velocity along one axis, as a signal value that readers tell apart by its class.

#include "bundles/Physics/Physics.h"

namespace Korvo::Physics::Signals {

// Stored as given: no range or unit check.
std::shared_ptr<Velocity1DValue> Velocity1DValue::create(double value) {
    auto made = std::make_shared<Velocity1DValue>();
    made->value_ = value;
    return made;
}

}  // namespace Korvo::Physics::Signals
