#pragma once
// The collision space of one simulation: ODE's sweep-and-prune space, which
// sorts the geometries' bounding boxes along one axis and tests only pairs
// whose boxes overlap on all three (N log N in the geometry count), and the
// disabled group pairs. Its order of pairs follows from the boxes and the
// order geometries were added, so two runs of one scene give the same bits.

#include "zan/OdeFwd.h"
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
