// Roll, pitch and yaw angles, as a signal value that readers tell apart by its class.

#include "bundles/Physics/Physics.h"

namespace Korvo::Physics::Signals {

// Shares the caller's vector rather than copying it; an empty one stays empty.
std::shared_ptr<RPYvalue> RPYvalue::create(std::shared_ptr<Math::Vec3> value) {
    auto made = std::make_shared<RPYvalue>();
    made->value_ = std::move(value);
    return made;
}

}  // namespace Korvo::Physics::Signals
