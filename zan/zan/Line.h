#pragma once
// A line segment from p1 to p2.

#include "zan/Vec3.h"

namespace zan {

template <typename V>
class LineT {
public:
    LineT() = default;
    LineT(const V& from, const V& to) : p1(from), p2(to) {}

    V direction() const { return p2 - p1; }
    bool operator==(const LineT& o) const { return p1 == o.p1 && p2 == o.p2; }

    V p1;
    V p2;
};

using Line = LineT<Vec3>;

} // namespace zan
