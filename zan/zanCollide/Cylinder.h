#pragma once
// A solid cylinder centred on its origin, its axis along the local y axis.

#include "zanCollide/AxialShape.h"

namespace zanCollide {

class Cylinder : public AxialShape {
public:
    Cylinder(zan::Real radius = 0.5, zan::Real height = 1);

    const char* getTypeName() const override { return "Cylinder"; }
    zan::ref_ptr<Shape> clone() const override;
    zan::Real getVolume() const override;
    dxGeom* createOdeGeom() const override;
    bool computeMass(dMass& mass, zan::Real density) const override;

protected:
    ~Cylinder() override;
};

} // namespace zanCollide
