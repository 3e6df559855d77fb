#pragma once
// A solid cylinder centred on its origin, its axis along the local y axis.

#include "zanCollide/Shape.h"

namespace zanCollide {

class Cylinder : public Shape {
public:
    Cylinder(zan::Real radius = 0.5, zan::Real height = 1);

    void setRadius(zan::Real radius);
    zan::Real getRadius() const { return radius_; }
    void setHeight(zan::Real height);
    zan::Real getHeight() const { return height_; }

    const char* getTypeName() const override { return "Cylinder"; }
    zan::ref_ptr<Shape> clone() const override;
    zan::Real getVolume() const override;
    dxGeom* createOdeGeom() const override;
    // ODE's cylinder runs along its z axis; this turns it onto y.
    zan::AffineMatrix4x4 getOdeOffset() const override;
    bool computeMass(dMass& mass, zan::Real density) const override;

protected:
    ~Cylinder() override;

private:
    zan::Real radius_;
    zan::Real height_;
};

} // namespace zanCollide
