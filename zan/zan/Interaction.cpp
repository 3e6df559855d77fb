/*
 * Passes the name to Object and adds no state itself.
 */
#include "zan/Interaction.h"

namespace zan {

Interaction::Interaction(const Name& name) : Object(name) {}

Interaction::~Interaction() = default;

} // namespace zan
