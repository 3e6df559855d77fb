// Snap, range checks: before a solver moves a frame, every rotational and
// linear range of the affected mates must still hold the mate's angle or
// position.

#include "bundles/Physics3D/Snap/Snap.h"

#include <cmath>

namespace Korvo::Physics3D::Snap {

using Korvo::Math::Quat;
using Korvo::Math::Vec3;

// The mate's angle runs from its first connector's normal to its second's,
// about the first connector's axis; change is added to it before the test.
bool Snap::rotationalRangesAccept(const RotationalRanges& ranges, const SnapMate& mate, double change) const {
    if (ranges.empty()) {
        return true;
    }
    auto first = carry(mate.connector_a, mate.common_ancestor);
    auto second = carry(mate.connector_b, mate.common_ancestor);
    double angle = Vec3::angleBetweenVectors(first.normal, second.normal, first.mainAxis);
    double value = transform_to_unit_circle(angle + change);
    for (const auto* range : ranges) {
        if (!insideRotationalRange(range->start(), range->end(), value)) {
            return false;
        }
    }
    return true;
}

// The mate's position is how far its second connector lies ahead of its
// first along the first connector's axis; change is added to it.
bool Snap::linearRangesAccept(const LinearRanges& ranges, const SnapMate& mate, double change) const {
    if (ranges.empty()) {
        return true;
    }
    auto first = carry(mate.connector_a, mate.common_ancestor);
    auto second = carry(mate.connector_b, mate.common_ancestor);
    double value = (second.position - first.position)->dot(first.mainAxis->normal()) + change;
    for (const auto* range : ranges) {
        if (!insideLinearRange(range->start(), range->end(), value)) {
            return false;
        }
    }
    return true;
}

// Turning the DOF's frame turns its connector: the first connector's turn
// takes from the mate's angle, the second's adds to it.
bool Snap::validateRotationalRangesForDof(const SnapDOF& dof, double turn) const {
    return rotationalRangesAccept(dof.rotational_ranges, *dof.mate,
                                  dof.connector == dof.mate->connector_a ? -turn : turn);
}

bool Snap::validateLinearRangesForDof(const SnapDOF& dof, double travel) const {
    return linearRangesAccept(dof.linear_ranges, *dof.mate, dof.connector == dof.mate->connector_b ? travel : -travel);
}

// Both connector points, turned, must lie on one line parallel to the line
// through the centres; their distance along the first connector's new axis
// direction is the mate's position.
bool Snap::validateRotateToTranslational(double angle1, double angle2, const Vec3Ptr& r1, const Vec3Ptr& r2,
                                         const Vec3Ptr& c1, const Vec3Ptr& c2, const Vec3Ptr& axis1,
                                         const Vec3Ptr& axis2, const Vec3Ptr& direction,
                                         const SnapMate& mate) const {
    auto pA = c1 + Quat::angleAxis(angle1, axis1)->rotate(r1);
    auto pB = c2 + Quat::angleAxis(angle2, axis2)->rotate(r2);
    auto diff = pB - pA;
    auto base = c2 - c1;
    if (!(std::abs(diff->normal()->dot(base->normal())) >= kParallelCosine)) {
        return false;
    }
    double position = diff->dot(direction->normal());
    for (const auto* range : mate.linear_ranges) {
        if (!insideLinearRange(range->start(), range->end(), position)) {
            return false;
        }
    }
    return true;
}

}  // namespace Korvo::Physics3D::Snap
