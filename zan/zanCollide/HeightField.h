#pragma once
// A surface of heights over a regular grid in the shape's xy plane, centred
// on its origin, with solid below it down to its thickness under the lowest
// point: ODE's height field. Point (i, j) lies at x = (i - (countX - 1) / 2)
// * spacing and y likewise. Static: it has no mass.

#include "zan/Vector.h"
#include "zanCollide/Shape.h"

struct dxHeightfieldData;

namespace zanCollide {

class HeightField : public Shape {
public:
    // Type code of height fields.
    static constexpr int TYPE = 9;

    // The most points a field may have, 4096 x 4096.
    static constexpr std::size_t MAX_POINTS = std::size_t(1) << 24;

    // A grid of countX x countY points (at least 2 x 2, at most MAX_POINTS
    // in all) with the given spacing (a length, zan::isLength) and thickness
    // (0 to zan::MaxLength); other values are logged and give a field that
    // collides with nothing and holds no heights.
    HeightField(std::size_t countX, std::size_t countY, zan::Real spacing, zan::Real thickness);
    static bool isUsableGrid(std::size_t countX, std::size_t countY);

    bool isValid() const { return valid_; }
    std::size_t getCountX() const { return countX_; }
    std::size_t getCountY() const { return countY_; }
    zan::Real getSpacing() const { return spacing_; }
    zan::Real getThickness() const { return thickness_; }
    // False, logged, for a point outside the grid or a height that is not
    // finite.
    bool setHeight(std::size_t i, std::size_t j, zan::Real height);
    // 0 outside the grid.
    zan::Real getHeight(std::size_t i, std::size_t j) const;

    const char* getTypeName() const override { return "HeightField"; }
    zan::ref_ptr<Shape> clone() const override;
    zan::Real getVolume() const override;
    dxGeom* createOdeGeom() const override;
    zan::AffineMatrix4x4 getOdeOffset() const override;
    bool computeMass(dMass& mass, zan::Real density) const override;

protected:
    HeightField(const HeightField& other);
    ~HeightField() override;

private:
    // ODE's order: rows along its depth axis, which runs along -y.
    std::size_t odeIndex(std::size_t i, std::size_t j) const { return (countY_ - 1 - j) * countX_ + i; }
    dxHeightfieldData* getOdeData() const;
    void updateOdeBounds() const;

    std::size_t countX_;
    std::size_t countY_;
    zan::Real spacing_;
    zan::Real thickness_;
    bool valid_;
    zan::Vector<zan::Real> heights_;
    mutable dxHeightfieldData* odeData_ = nullptr;
};

} // namespace zanCollide
