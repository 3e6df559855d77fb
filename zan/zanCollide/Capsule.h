#pragma once
// A capsule centred on its origin, its axis along the local y axis: a
// cylinder of the given height between two hemispheres of its radius.

#include "zanCollide/AxialShape.h"

namespace zanCollide {

class Capsule : public AxialShape {
public:
    Capsule(zan::Real radius = 0.5, zan::Real height = 1);

    const char* getTypeName() const override { return "Capsule"; }
    zan::ref_ptr<Shape> clone() const override;
    zan::Real getVolume() const override;
    dxGeom* createOdeGeom() const override;
    bool computeMass(dMass& mass, zan::Real density) const override;

protected:
    ~Capsule() override;
};

} // namespace zanCollide
