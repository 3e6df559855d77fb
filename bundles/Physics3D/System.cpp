// The Physics3D system: the container of bodies, connectors, mates and
// sub-systems. Its initialisation hook is the snapping step, which runs once
// the system's transform and every member are initialised.

#include "bundles/Physics3D/Physics3D.h"
#include "bundles/Physics3D/Snap/Snap.h"

namespace Korvo::Physics3D {

// Only a root system snaps, and it snaps the whole tree below it.
void System::onInit() {
    if (getOwner()) {
        return;
    }
    Snap::Snap solver;
    solver.snap(this);
}

}  // namespace Korvo::Physics3D
