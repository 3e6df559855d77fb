/*
 * Hands the name on to Object and adds no state.
 */
#include "zan/Component.h"

namespace zan {

Component::Component(const Name& name) : Object(name) {}

Component::~Component() = default;

} // namespace zan
