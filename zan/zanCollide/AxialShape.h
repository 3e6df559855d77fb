#pragma once
// A round shape along its local y axis, given by a radius and a height: the
// cylinder and the capsule. ODE's versions run along z, so their ODE
// geometries are turned onto y.

#include "zanCollide/Shape.h"

namespace zanCollide {

class AxialShape : public Shape {
public:
    void setRadius(zan::Real radius);
    zan::Real getRadius() const { return radius_; }
    void setHeight(zan::Real height);
    zan::Real getHeight() const { return height_; }

    zan::AffineMatrix4x4 getOdeOffset() const override;

protected:
    AxialShape(int type, zan::Real radius, zan::Real height);
    ~AxialShape() override;

private:
    zan::Real radius_;
    zan::Real height_;
};

} // namespace zanCollide
