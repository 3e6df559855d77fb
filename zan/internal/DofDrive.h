#pragma once
// What a controller asks of its degree of freedom in one step, and where
// that degree of freedom is in ODE.

#include "internal/OdeFwd.h"
#include "zan/Math.h"
#include "zan/Range.h"
#include "zan/Vec3.h"

#include <functional>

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
    Real value = 0;
    Real rate = 0;
    Real h = 1.0 / 60.0;
    // Force carried by the constraint's own rows in the last step.
    Real jointForce = 0;
    // Set for the constraint's own range of a translational degree of
    // freedom: puts the stops on the constraint's ODE joint.
    std::function<void(Real lower, Real upper, Real erp, Real cfm)> ownStops;
};

struct Drive {
    enum Kind { NONE, MOTOR, STOPS };
    Kind kind = NONE;
    // MOTOR: target rate, force bounds and velocity-level compliance.
    Real speed = 0;
    RangeReal force;
    Real cfm = 0;
    // STOPS: value bounds and their regularization.
    RangeReal bounds;
    Real erp = 0;

    static Drive motor(Real speed, const RangeReal& force, Real cfm) {
        Drive d;
        d.kind = MOTOR;
        d.speed = speed;
        d.force = force;
        d.cfm = cfm;
        return d;
    }
    static Drive stops(const RangeReal& bounds, Real erp, Real cfm) {
        Drive d;
        d.kind = STOPS;
        d.bounds = bounds;
        d.erp = erp;
        d.cfm = cfm;
        return d;
    }
};

} // namespace zan::Internal
