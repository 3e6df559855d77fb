#include "zanCollide/Space.h"

#include "internal/Ode.h"

namespace zanCollide {

Space::Space() {
    zan::Internal::ensureOde();
    space_ = dSweepAndPruneSpaceCreate(nullptr, dSAP_AXES_XYZ);
    // Geometries are owned and destroyed by the engine objects that made them.
    dSpaceSetCleanup(space_, 0);
}

Space::~Space() {
    dSpaceDestroy(space_);
}

} // namespace zanCollide
