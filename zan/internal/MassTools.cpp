/*
 * Turns a copy of the part before shifting it, as the turn is about the origin; a total without
 * mass is replaced.
 */
#include "internal/MassTools.h"

namespace zan::Internal {

void addPlacedMass(dMass& total, const dMass& part, const AffineMatrix4x4& transform) {
    dMass placed = part;
    dMatrix3 rotation;
    toOde(transform, rotation);
    dMassRotate(&placed, rotation);
    Vec3 t = transform.getTranslate();
    dMassTranslate(&placed, t[0], t[1], t[2]);
    if (total.mass <= 0)
        total = placed;
    else
        dMassAdd(&total, &placed);
}

} // namespace zan::Internal
