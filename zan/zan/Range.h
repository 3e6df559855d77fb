/*
 * Stores two bounds just as given, without ordering or checking them, so a lower above the upper
 * stays.
 */
#pragma once
// A closed interval (lower, upper); unbounded by default.

#include "zan/Math.h"

#include <cstddef>
#include <limits>

namespace zan {

template <typename T>
class Range {
public:
    // T needs an infinity: for an integer type infinity() is 0, which would make this (0, 0).
    Range() : lower_(-std::numeric_limits<T>::infinity()), upper_(std::numeric_limits<T>::infinity()) {}
    Range(T lower, T upper) : lower_(lower), upper_(upper) {}

    T lower() const { return lower_; }
    T upper() const { return upper_; }
    void setLower(T v) { lower_ = v; }
    void setUpper(T v) { upper_ = v; }
    void set(T lower, T upper) { lower_ = lower; upper_ = upper; }
    // Index 0 reads the lower bound, any other index the upper.
    T operator[](std::size_t i) const { return i == 0 ? lower_ : upper_; }

    bool operator==(const Range& o) const { return lower_ == o.lower_ && upper_ == o.upper_; }
    bool operator!=(const Range& o) const { return !(*this == o); }

private:
    T lower_;
    T upper_;
};

using RangeReal = Range<Real>;

} // namespace zan
