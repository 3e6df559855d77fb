#pragma once
// A shape made of child shapes, each placed by its own local transform. A
// geometry given a second shape holds its shapes in one of these.

#include "zanCollide/Shape.h"

namespace zanCollide {

class CompositeShape : public Shape {
public:
    CompositeShape();

    // Takes a shape held nowhere else; false otherwise.
    bool add(Shape* child);
    bool add(Shape* child, const zan::AffineMatrix4x4& localTransform);
    bool remove(Shape* child);
    const ShapeRefVector& getChildren() const { return children_; }
    std::size_t getNumChildren() const { return children_.size(); }

    const char* getTypeName() const override { return "Composite"; }
    zan::ref_ptr<Shape> clone() const override;
    zan::Real getVolume() const override;
    // Composites expand into their children; they have no ODE geometry.
    dxGeom* createOdeGeom() const override { return nullptr; }
    bool computeMass(dMass& mass, zan::Real density) const override;

protected:
    ~CompositeShape() override;

private:
    ShapeRefVector children_;
};

} // namespace zanCollide
