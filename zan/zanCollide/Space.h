#pragma once
// The collision space of one simulation: ODE's simple space, which tests
// every pair of geometries in a fixed order, and the disabled group pairs.

#include "internal/OdeFwd.h"
#include "zan/Referenced.h"
#include "zanCollide/CollisionGroupManager.h"

namespace zanCollide {

class Space : public zan::Referenced, public CollisionGroupManager {
public:
    Space();

    // Engine use: the ODE space that holds the geometries.
    dxSpace* getOdeSpace() const { return space_; }

protected:
    ~Space() override;

private:
    dxSpace* space_;
};

} // namespace zanCollide
