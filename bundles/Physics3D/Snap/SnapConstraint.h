#pragma once
// Why a frame was constrained; a frame with a constraint is no longer placed
// or forced.

#include <cstdint>

namespace Korvo::Physics3D::Snap {

enum class SnapConstraintType : std::int32_t {
    Placed = 1,  // placed from a mate by constrain
    Fixed = 2,   // given by the model, kinematically controlled, or forced
};

struct SnapConstraint {
    SnapConstraintType type = SnapConstraintType::Fixed;
};

}  // namespace Korvo::Physics3D::Snap
