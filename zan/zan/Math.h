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

// The engine's domain. A length (a size, a radius, a distance within one
// shape) must be positive and at most MaxLength, a speed (linear or angular)
// at most MaxSpeed, a mass positive and at most MaxMass: setters refuse
// other values, and a body that moves faster after a step has diverged.
// Beyond these ODE's arithmetic overflows or loses all precision.
constexpr Real MaxLength = 1e6;
constexpr Real MaxSpeed = 1e6;
// The largest mass (kg) a body may have.
constexpr Real MaxMass = 1e12;

inline bool isLength(Real v) {
    return v > 0 && v <= MaxLength;
}

// A speed along one direction, either way (a velocity's is in Vec3.h).
inline bool isSpeed(Real v) {
    return v >= -MaxSpeed && v <= MaxSpeed;
}

// A stiffness (a Young's modulus) is a positive number; an infinite one
// makes a rigid contact.
inline bool isModulus(Real v) {
    return v > 0;
}

} // namespace zan
