// An angular velocity about one axis, as a signal value that readers tell apart by its class.

#include "bundles/Physics/Physics.h"

namespace Korvo::Physics::Signals {

// Stored as given: no range or unit check.
std::shared_ptr<AngularVelocity1DValue> AngularVelocity1DValue::create(double value) {
    auto made = std::make_shared<AngularVelocity1DValue>();
    made->value_ = value;
    return made;
}

}  // namespace Korvo::Physics::Signals
