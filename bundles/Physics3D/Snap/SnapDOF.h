#pragma once
// A degree of freedom that a mate left open on a frame: a turn about, or a
// slide along, the main axis of the DOF's connector.

#include <cstdint>
#include <memory>
#include <vector>

#include "bundles/Physics3D/Physics3D.h"

namespace Korvo::Physics3D::Snap {

class SnapFrame;
struct SnapMate;

enum class SnapDOFType : std::int32_t { Rotational = 0, Translational = 1 };

struct SnapDOF {
    SnapDOFType type = SnapDOFType::Rotational;
    // The mate's connector on the DOF's side; its position and main axis carry the DOF.
    std::shared_ptr<Charges::MateConnector> connector;
    // The frame that turns or slides.
    std::shared_ptr<SnapFrame> frame;
    std::shared_ptr<SnapMate> mate;
    // The ranges that limit this DOF, in collection order.
    std::vector<Interactions::RotationalRange*> rotational_ranges;
    std::vector<Interactions::LinearRange*> linear_ranges;
    // Consumed by a solver, given up by forcing, or merged into another DOF.
    bool used = false;
};

}  // namespace Korvo::Physics3D::Snap
