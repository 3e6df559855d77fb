#pragma once
// A sphere centred on its origin. A radius that is not a length
// (zan::isLength) is logged and refused, in the constructor too, where the
// sphere then keeps its default.

#include "zanCollide/Shape.h"

namespace zanCollide {

class Sphere : public Shape {
public:
    explicit Sphere(zan::Real radius = 0.5);

    bool setRadius(zan::Real radius);
    zan::Real getRadius() const { return radius_; }

    const char* getTypeName() const override { return "Sphere"; }
    zan::ref_ptr<Shape> clone() const override;
    zan::Real getVolume() const override;
    dxGeom* createOdeGeom() const override;
    bool computeMass(dMass& mass, zan::Real density) const override;

protected:
    ~Sphere() override;

private:
    zan::Real radius_;
};

} // namespace zanCollide
