#pragma once
// Mass bookkeeping on ODE's mass record.

#include "internal/Ode.h"

namespace zan::Internal {

// Adds `part`, given in its own coordinates, placed by `transform`.
void addPlacedMass(dMass& total, const dMass& part, const AffineMatrix4x4& transform);

} // namespace zan::Internal
