#pragma once
// A box centred on its origin, given by its half extents. Half extents that
// are not lengths (zan::isLength) are logged and refused, in the constructor
// too, where the box then keeps its default.

#include "zan/Vec3.h"
#include "zanCollide/Shape.h"

namespace zanCollide {

class Box : public Shape {
public:
    explicit Box(const zan::Vec3& halfExtents = zan::Vec3(0.5, 0.5, 0.5));
    Box(zan::Real hx, zan::Real hy, zan::Real hz) : Box(zan::Vec3(hx, hy, hz)) {}

    bool setHalfExtents(const zan::Vec3& halfExtents);
    const zan::Vec3& getHalfExtents() const { return halfExtents_; }

    const char* getTypeName() const override { return "Box"; }
    zan::ref_ptr<Shape> clone() const override;
    zan::Real getVolume() const override;
    dxGeom* createOdeGeom() const override;
    bool computeMass(dMass& mass, zan::Real density) const override;

protected:
    ~Box() override;

private:
    zan::Vec3 halfExtents_;
};

} // namespace zanCollide
