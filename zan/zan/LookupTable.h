#pragma once
// A table of (x, y) points read by linear interpolation between the points
// nearest x, in order of x, and held at the end values outside them. Points
// are kept in the order they were inserted.

#include "zan/Math.h"

#include <utility>
#include <vector>

namespace zan::Internal {

class LookupTable {
public:
    using Points = std::vector<std::pair<Real, Real>>;

    void insert(Real x, Real y) { points_.emplace_back(x, y); }
    void clear() { points_.clear(); }
    const Points& getPoints() const { return points_; }
    bool empty() const { return points_.empty(); }
    // `empty` when the table has no point.
    Real value(Real x, Real empty) const;

private:
    Points points_;
};

} // namespace zan::Internal
