// An angle, as a signal value that readers tell apart by its class.

#include "bundles/Physics/Physics.h"

namespace Korvo::Physics::Signals {

// Stored as given: no range or unit check.
std::shared_ptr<AngleValue> AngleValue::create(double value) {
    auto made = std::make_shared<AngleValue>();
    made->value_ = value;
    return made;
}

}  // namespace Korvo::Physics::Signals
