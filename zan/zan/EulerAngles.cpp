/*
 * Converts between a quaternion and its roll, pitch and yaw. The quaternion constructor extracts
 * the angles and getQuat composes them again, leftmost factor turning first; a round trip keeps
 * the rotation but not always the angles, since the extracted pitch lies within a quarter turn of
 * zero.
 */
#include "zan/EulerAngles.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

namespace zan {

EulerAngles::EulerAngles() : angles_{0, 0, 0}, convention_(EulerConvention::DEFAULT_CONVENTION) {}

EulerAngles::EulerAngles(Real first, Real second, Real third, int convention)
    : angles_{first, second, third}, convention_(checkedConvention(convention)) {}

EulerAngles::EulerAngles(const Quat& rotation, int convention) : convention_(checkedConvention(convention)) {
    Quat q = rotation;
    // The formulas below hold for unit quaternions only.
    q.normalize();
    Real x = q.x(), y = q.y(), z = q.z(), w = q.w();
    angles_[0] = std::atan2(2 * (w * x + y * z), 1 - 2 * (x * x + y * y));
    // Rounding can push the sine slightly past 1, where asin would give NaN; 1.0000001 is clamped
    // to 1, a quarter turn.
    angles_[1] = std::asin(std::clamp(2 * (w * y - z * x), Real(-1), Real(1)));
    angles_[2] = std::atan2(2 * (w * z + x * y), 1 - 2 * (y * y + z * z));
}

int EulerAngles::checkedConvention(int convention) {
    if (convention != EulerConvention::DEFAULT_CONVENTION) {
        SPDLOG_ERROR("Euler convention {} is not supported, using {}", convention,
                     int(EulerConvention::DEFAULT_CONVENTION));
    }
    return EulerConvention::DEFAULT_CONVENTION;
}

Quat EulerAngles::getQuat() const {
    Quat roll(angles_[0], Vec3::X_AXIS());
    Quat pitch(angles_[1], Vec3::Y_AXIS());
    Quat yaw(angles_[2], Vec3::Z_AXIS());
    return roll * pitch * yaw;
}

} // namespace zan
