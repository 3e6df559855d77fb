#pragma once
// A compliance (inverse stiffness) and a relaxation time (damping) turned
// into ODE's error reduction and constraint force mixing for a time step h:
// the row acts as a spring of stiffness 1/c with damping coefficient t/c,
// so ERP = h / (h + t) and CFM = c / (h + t).

#include "zan/Math.h"

namespace zan::Internal {

struct Regularization {
    Real erp;
    Real cfm;

    static Regularization of(Real compliance, Real relaxationTime, Real h) {
        Real t = relaxationTime > 0 ? relaxationTime : 0;
        Real c = compliance > 0 ? compliance : 0;
        return {h / (h + t), c / (h + t)};
    }
};

} // namespace zan::Internal
