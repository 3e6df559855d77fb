#pragma once
// A capsule centred on its origin, its axis along the local y axis: a
// cylinder of the given height between two hemispheres of its radius.

#include "zanCollide/Shape.h"

namespace zanCollide {

class Capsule : public Shape {
public:
    Capsule(zan::Real radius = 0.5, zan::Real height = 1);

    void setRadius(zan::Real radius);
    zan::Real getRadius() const { return radius_; }
    void setHeight(zan::Real height);
    zan::Real getHeight() const { return height_; }

    const char* getTypeName() const override { return "Capsule"; }
    zan::ref_ptr<Shape> clone() const override;
    zan::Real getVolume() const override;
    dxGeom* createOdeGeom() const override;
    // ODE's capsule runs along its z axis; this turns it onto y.
    zan::AffineMatrix4x4 getOdeOffset() const override;
    bool computeMass(dMass& mass, zan::Real density) const override;

protected:
    ~Capsule() override;

private:
    zan::Real radius_;
    zan::Real height_;
};

} // namespace zanCollide
