/*
 * Gives each object its own copy of the name.
 */
#include "zan/Object.h"

namespace zan {

Object::Object(const Name& name) : name_(name) {}

Object::~Object() = default;

} // namespace zan
