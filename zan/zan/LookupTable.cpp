/*
 * Interpolates in a copy sorted by x, leaving the insertion order untouched.
 */
#include "zan/LookupTable.h"

#include <algorithm>

namespace zan::Internal {

Real LookupTable::value(Real x, Real empty) const {
    if (points_.empty()) return empty;
    Points sorted = points_;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Written negated so that a NaN x also returns here, with the first value.
    if (!(x > sorted.front().first)) return sorted.front().second;
    if (!(x < sorted.back().first)) return sorted.back().second;
    auto above = std::upper_bound(sorted.begin(), sorted.end(), x,
                                  [](Real v, const auto& p) { return v < p.first; });
    // Here below's x <= x < above's x, so the divisor is positive even with duplicates. Points (0,
    // 0) and (10, 20) at 2.5 give t = 0.25 and result 5.
    auto below = above - 1;
    Real t = (x - below->first) / (above->first - below->first);
    return below->second + t * (above->second - below->second);
}

} // namespace zan::Internal
