/*
 * Stores a grid of heights in ODE's row order and lends that memory to an ODE height field.
 * Validity is settled once in the constructor, and a field that fails it has no heights and no ODE
 * geometry. The ODE data is made on first use, belongs to this object and is destroyed with it.
 * Later height changes write into the shared memory and renew the bounds.
 */
#include "zanCollide/HeightField.h"

#include "internal/Ode.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

namespace zanCollide {

bool HeightField::isUsableGrid(std::size_t countX, std::size_t countY) {
    // Dividing avoids the overflow that countX * countY could have: with countX 4096, countY may
    // be at most 16777216 / 4096 = 4096. The earlier tests rule out division by zero.
    return countX >= 2 && countY >= 2 && countX <= MAX_POINTS && countY <= MAX_POINTS / countX;
}

// heights_ is sized from valid_, so valid_ must stay declared before it in the class; members are
// initialised in declaration order.
HeightField::HeightField(std::size_t countX, std::size_t countY, zan::Real spacing, zan::Real thickness)
    : Shape(TYPE), countX_(countX), countY_(countY), spacing_(spacing), thickness_(thickness),
      valid_(isUsableGrid(countX, countY) && zan::isLength(spacing) && thickness >= 0 &&
             thickness <= zan::MaxLength),
      heights_(valid_ ? countX * countY : 0, 0) {
    if (!valid_)
        SPDLOG_ERROR("A height field of {} x {} points, spacing {} and thickness {} takes no part in collisions; "
                     "it needs 2 x 2 to {} points in all, a spacing that is a length and a thickness from 0 to {}",
                     countX, countY, spacing, thickness, MAX_POINTS, zan::MaxLength);
}

// odeData_ is not copied and starts null, so the copy builds its own over its own heights and
// nothing is destroyed twice.
HeightField::HeightField(const HeightField& other)
    : Shape(other), countX_(other.countX_), countY_(other.countY_), spacing_(other.spacing_),
      thickness_(other.thickness_), valid_(other.valid_), heights_(other.heights_) {}

HeightField::~HeightField() {
    if (odeData_) dGeomHeightfieldDataDestroy(odeData_);
}

bool HeightField::setHeight(std::size_t i, std::size_t j, zan::Real height) {
    if (i >= countX_ || j >= countY_ || !valid_ || !zan::isFinite(height)) {
        SPDLOG_ERROR("Height field point ({}, {}) of {} x {} cannot take the height {}", i, j, countX_, countY_,
                     height);
        return false;
    }
    // In a grid of 3 x 2 points, (1, 0) goes to (2 - 1 - 0) * 3 + 1 = 4, in the last row.
    heights_[odeIndex(i, j)] = height;
    // ODE reads the heights where they are; only its bounds need telling.
    if (odeData_) updateOdeBounds();
    return true;
}

zan::Real HeightField::getHeight(std::size_t i, std::size_t j) const {
    return i < countX_ && j < countY_ && valid_ ? heights_[odeIndex(i, j)] : 0;
}

zan::ref_ptr<Shape> HeightField::clone() const {
    return new HeightField(*this);
}

zan::Real HeightField::getVolume() const {
    return 0;
}

dxHeightfieldData* HeightField::getOdeData() const {
    if (!odeData_) {
        zan::Internal::ensureOde();
        odeData_ = dGeomHeightfieldDataCreate();
        // The first 0 tells ODE not to copy the heights, so heights_ must not be resized while
        // this data exists. The extents count gaps, not points: 5 points at spacing 0.5 span 2.
        dGeomHeightfieldDataBuildDouble(odeData_, heights_.data(), 0, spacing_ * zan::Real(countX_ - 1),
                                        spacing_ * zan::Real(countY_ - 1), int(countX_), int(countY_), 1, 0,
                                        thickness_, 0);
        updateOdeBounds();
    }
    return odeData_;
}

void HeightField::updateOdeBounds() const {
    // Dereferencing the results needs at least one height, which holds because callers get here
    // with a valid grid. Each call scans the whole field.
    auto [low, high] = std::minmax_element(heights_.begin(), heights_.end());
    dGeomHeightfieldDataSetBounds(odeData_, *low, *high);
}

dxGeom* HeightField::createOdeGeom() const {
    if (!valid_) return nullptr;
    return dCreateHeightfield(nullptr, getOdeData(), 1);
}

// A quarter turn about x takes ODE's y axis to z and its z axis to -y, which is why odeIndex()
// reverses the rows.
zan::AffineMatrix4x4 HeightField::getOdeOffset() const {
    // ODE's heights run along its y axis.
    return zan::AffineMatrix4x4::rotate(zan::Quat(M_PI / 2, zan::Vec3::X_AXIS()));
}

bool HeightField::computeMass(dMass&, zan::Real) const {
    return false;
}

} // namespace zanCollide
