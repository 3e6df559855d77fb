#pragma once
// What adds equations and forces to a power line's step: connectors and the
// constraints on units.

#include "zan/Math.h"

namespace zan::Internal {

class PowerLineRows;

class PowerLineRowSource {
public:
    // Adds this step's rows and forces, from the units' state at its start.
    virtual void addRows(PowerLineRows& rows, Real h) = 0;
    // Reads the forces of its rows after the step was solved.
    virtual void readBack(const PowerLineRows& rows) = 0;

protected:
    ~PowerLineRowSource() = default;
};

} // namespace zan::Internal
