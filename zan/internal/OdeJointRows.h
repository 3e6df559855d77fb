#pragma once
// The rows ODE's direct solver takes from one joint, read from ODE's own
// joint functions (its getInfo1 and getInfo2, which its shared library
// exports though its headers do not declare them), so that a solver of our
// own sees exactly the Jacobian, right-hand side, CFM and bounds that
// dWorldStep would. Only the joint kinds listed in `supports` are read;
// `available` says whether the library's layout is the one this reader was
// written for, checked once on a probe joint.

#include "internal/Ode.h"

namespace zan::Internal {

class OdeJointRows {
public:
    // The rows of one joint, each with the Jacobian on its two ODE bodies
    // (ODE's order: the first is never null; linear then angular), the
    // right-hand side and CFM as ODE's step uses them (already divided by
    // the step) and the force bounds.
    struct Row {
        dReal j1[6];
        dReal j2[6];
        dReal rhs;
        dReal cfm;
        dReal lo;
        dReal hi;
        int findex;
    };
    static constexpr int MAX_ROWS = 6;

    static bool available();
    static bool supports(dJointID joint);
    // The joint's two ODE bodies in the order of its rows.
    static void bodiesOf(dJointID joint, dBodyID bodies[2]);
    // Reads the joint's rows for a step of h (at most MAX_ROWS) into `rows`
    // and returns how many; -1 for a kind not supported.
    static int read(dJointID joint, dWorldID world, dReal h, Row* rows);
};

} // namespace zan::Internal
