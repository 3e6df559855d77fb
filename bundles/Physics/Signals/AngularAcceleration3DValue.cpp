// An angular acceleration vector, as a signal value that readers tell apart by its class.

#include "bundles/Physics/Physics.h"

namespace Korvo::Physics::Signals {

// Shares the caller's vector rather than copying it; an empty one stays empty.
std::shared_ptr<AngularAcceleration3DValue> AngularAcceleration3DValue::create(std::shared_ptr<Math::Vec3> value) {
    auto made = std::make_shared<AngularAcceleration3DValue>();
    made->value_ = std::move(value);
    return made;
}

}  // namespace Korvo::Physics::Signals
