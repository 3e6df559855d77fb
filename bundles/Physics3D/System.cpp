// The Physics3D system: the container of bodies, connectors, mates and
// sub-systems. Its initialisation hook belongs to the snapping step, which
// runs once the system's transform and every member are initialised.

#include "bundles/Physics3D/Physics3D.h"

namespace Korvo::Physics3D {

void System::onInit() {}

}  // namespace Korvo::Physics3D
