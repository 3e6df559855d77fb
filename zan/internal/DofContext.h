#pragma once
// Where one degree of freedom of a constraint is in ODE, for one step.

#include "zan/Math.h"
#include "zan/OdeFwd.h"
#include "zan/Vec3.h"

namespace zan::Internal {

struct DofContext {
    dxWorld* world = nullptr;
    // ODE's order of the bodies: the first is never null.
    dxBody* body1 = nullptr;
    dxBody* body2 = nullptr;
    // +1 when ODE's first body is the constraint's first body, else -1.
    Real sign = 1;
    bool rotational = true;
    Vec3 axis;
    // The first attachment's origin, where translational stops act.
    Vec3 point;
    Real value = 0;
    Real rate = 0;
    Real h = 1.0 / 60.0;
    // Force carried by the constraint's own rows in the last step.
    Real jointForce = 0;
};

} // namespace zan::Internal
