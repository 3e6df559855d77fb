// The Physics3D system: the container of bodies, connectors, mates and
// sub-systems. Its initialisation hook is the snapping step, which runs once
// the system's transform and every member are initialised.

#include "bundles/Physics3D/Physics3D.h"
#include "bundles/Physics3D/Snap/Snap.h"

namespace Korvo::Physics3D {

// Only a root system snaps, and it snaps the whole tree below it. A system
// without an owner that was initialised as the member of another object,
// as in a tree put together in code, is nested all the same: were it to snap
// on its own, every level of a chain would snap the whole chain below it.
void System::onInit() {
    if (getOwner() || initialisedAsMember()) {
        return;
    }
    Snap::Snap solver;
    solver.snap(this);
}

}  // namespace Korvo::Physics3D
