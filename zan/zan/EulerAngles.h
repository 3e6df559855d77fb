#pragma once
// Euler angles of a rotation. Convention 20, the only one the engine uses,
// gives roll, pitch and yaw: turning about the fixed x axis by the first
// angle, then about the fixed y axis by the second, then about the fixed z
// axis by the third.

#include "zan/Quat.h"
#include "zan/Vec3.h"

#include <cstddef>

namespace zan {

namespace EulerConvention {
enum Convention { DEFAULT_CONVENTION = 20 };
} // namespace EulerConvention

class EulerAngles {
public:
    EulerAngles();
    EulerAngles(Real first, Real second, Real third, int convention = EulerConvention::DEFAULT_CONVENTION);
    // A convention other than 20 is logged and read as 20.
    explicit EulerAngles(const Quat& q, int convention = EulerConvention::DEFAULT_CONVENTION);

    Real alpha() const { return angles_[0]; }
    Real beta() const { return angles_[1]; }
    Real gamma() const { return angles_[2]; }
    Real operator[](std::size_t i) const { return angles_[i]; }
    Real x() const { return angles_[0]; }
    Real y() const { return angles_[1]; }
    Real z() const { return angles_[2]; }
    int getConvention() const { return convention_; }
    Vec3 asVec3() const { return {angles_[0], angles_[1], angles_[2]}; }
    Quat getQuat() const;

private:
    static int checkedConvention(int convention);

    Real angles_[3];
    int convention_;
};

} // namespace zan
