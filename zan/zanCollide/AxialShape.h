#pragma once
// A round shape along its local y axis, given by a radius and a height: the
// cylinder and the capsule. ODE's versions run along z, so their ODE
// geometries are turned onto y. A radius or height that is not a length
// (zan::isLength; a capsule's height may also be 0) is logged and refused,
// in the constructor too, where the default (0.5, 1) then stays.

#include "zanCollide/Shape.h"

namespace zanCollide {

class AxialShape : public Shape {
public:
    bool setRadius(zan::Real radius);
    zan::Real getRadius() const { return radius_; }
    bool setHeight(zan::Real height);
    zan::Real getHeight() const { return height_; }

    zan::AffineMatrix4x4 getOdeOffset() const override;

protected:
    AxialShape(int type, zan::Real radius, zan::Real height);
    ~AxialShape() override;

private:
    const char* kind() const;

    zan::Real radius_;
    zan::Real height_;
};

} // namespace zanCollide
