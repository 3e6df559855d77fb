#pragma once
// Between the Vec3 and Quat objects and their plain numbers (VecElements.h).

#include <memory>

#include "bundles/Math/Math.h"
#include "bundles/Math/VecElements.h"

namespace Korvo::Math::Internal {

inline VecElements elementsOf(const Vec3& v) { return {v.x(), v.y(), v.z()}; }

inline QuatElements elementsOf(const Quat& q) { return {q.x(), q.y(), q.z(), q.w()}; }

inline std::shared_ptr<Vec3> vec3Of(const VecElements& v) { return Vec3::fromXYZ(v[0], v[1], v[2]); }

inline std::shared_ptr<Quat> quatOf(const QuatElements& q) { return Quat::fromXYZW(q[0], q[1], q[2], q[3]); }

}  // namespace Korvo::Math::Internal
