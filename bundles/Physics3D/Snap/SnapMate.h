#pragma once
// The solver's record of one snappable mate.

#include <cstddef>
#include <memory>
#include <vector>

#include "bundles/Physics3D/Physics3D.h"

namespace Korvo::Physics3D::Snap {

class SnapFrame;
struct SnapDOF;

struct SnapMate {
    // The place of the mate in solve order.
    std::size_t order = 0;
    // Closed: the connectors coincide, or the adaptive connector was set.
    bool satisfied = false;
    // Marks of the latest pass in which no solver case applied: what to fix
    // or give up when nothing else moves.
    std::shared_ptr<SnapFrame> pending_frame;
    std::shared_ptr<SnapDOF> pending_dof;
    // The deepest frame above (or at) the frames of both connectors.
    std::shared_ptr<SnapFrame> common_ancestor;
    std::shared_ptr<Interactions::Mate> mate;
    // The ranges whose charges are exactly this mate's connectors, in
    // collection order.
    std::vector<Interactions::RotationalRange*> rotational_ranges;
    std::vector<Interactions::LinearRange*> linear_ranges;
    // Connectors A and B: the mate's first two charges.
    std::shared_ptr<Charges::MateConnector> connector_a;
    std::shared_ptr<Charges::MateConnector> connector_b;
};

}  // namespace Korvo::Physics3D::Snap
