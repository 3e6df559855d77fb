#pragma once
// Scalar types and constants shared by every engine class.

#include <cstdint>
#include <limits>

namespace zan {

using Real = double;
using UInt32 = std::uint32_t;
// Simulated time in seconds.
using TimeStamp = double;

constexpr Real Infinity = std::numeric_limits<Real>::infinity();
constexpr Real Epsilon = std::numeric_limits<Real>::epsilon();
// Largest finite value; a compliance this large stands for "no force".
constexpr Real RealMax = std::numeric_limits<Real>::max();

inline bool isFinite(Real v) {
    return v - v == 0;
}

} // namespace zan
