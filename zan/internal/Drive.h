#pragma once
// What a controller asks of its degree of freedom in one step.

#include "zan/Math.h"
#include "zan/Range.h"

namespace zan::Internal {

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
