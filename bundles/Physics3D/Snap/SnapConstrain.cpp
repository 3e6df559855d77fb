// Snap, placing: `constrain` places one free frame so that one connector of
// a mate coincides with the other, then leaves the mate's DOFs on it and
// applies its initial angle and position, or an offset that brings the joint
// into its range.

#include "bundles/Physics3D/Snap/Snap.h"
#include "bundles/Physics3D/Snap/SnapInternal.h"

#include <spdlog/spdlog.h>

namespace Korvo::Physics3D::Snap {

namespace {

struct InitialValue {
    double value = 0.0;
    bool isDefault = true;
};

// The mate's class is judged once per class, as by a dynamic_cast.
InitialValue initialAngle(Core::ClassAnswers& classes, const Interactions::Mate& mate) {
    if (classes.isA<Interactions::Hinge>(mate)) {
        const auto* hinge = static_cast<const Interactions::Hinge*>(&mate);
        return {hinge->initial_angle(), hinge->isDefault("initial_angle")};
    }
    if (classes.isA<Interactions::Cylindrical>(mate)) {
        const auto* cylindrical = static_cast<const Interactions::Cylindrical*>(&mate);
        return {cylindrical->initial_angle(), cylindrical->isDefault("initial_angle")};
    }
    return {};
}

InitialValue initialPosition(Core::ClassAnswers& classes, const Interactions::Mate& mate) {
    if (classes.isA<Interactions::Prismatic>(mate)) {
        const auto* prismatic = static_cast<const Interactions::Prismatic*>(&mate);
        return {prismatic->initial_position(), prismatic->isDefault("initial_position")};
    }
    if (classes.isA<Interactions::Cylindrical>(mate)) {
        const auto* cylindrical = static_cast<const Interactions::Cylindrical*>(&mate);
        return {cylindrical->initial_position(), cylindrical->isDefault("initial_position")};
    }
    return {};
}

bool isFirstCharge(const Korvo::Physics::Interactions::Interaction& interaction, const ConnectorPtr& connector) {
    auto charges = interaction.charges();
    return !charges.empty() && charges[0].get() == static_cast<const Korvo::Core::Object*>(connector.get());
}

// The first range that holds no zero gives the offset, with the sign that
// moves the given connector's side the right way.
template <typename Range, typename Offset>
double rangeOffset(const std::vector<Range*>& ranges, const ConnectorPtr& connector, Offset offsetOf) {
    for (auto* range : ranges) {
        double offset = offsetOf(range->start(), range->end());
        if (offset != 0.0) {
            return isFirstCharge(*range, connector) ? -offset : offset;
        }
    }
    return 0.0;
}

// f lies strictly below ancestor.
bool isBelow(FramePtr frame, const FramePtr& ancestor) {
    if (frame == ancestor) {
        return false;
    }
    for (; frame; frame = frame->parent) {
        if (frame == ancestor) {
            return true;
        }
    }
    return false;
}

}  // namespace

void Snap::constrain(const FramePtr& frame, const MatePtr& mate, const ConnectorPtr& from, const ConnectorPtr& to) {
    SPDLOG_TRACE("Constraining from {} to {} by {}", from->getName(), to->getName(), frame->transform->getName());
    const auto& common = mate->common_ancestor;
    // On plain numbers, rounded as the transforms' own products: one
    // transform is made, for the pose set.
    namespace Plain = Korvo::Math::Internal;
    const auto target = Plain::composed(connectorPoseIn(to, common), connectorLocalPose(to));
    const auto toFrom = Plain::composed(Plain::inverted(connectorLocalPose(from)),
                                        connectorFrame(from, false)->reducedInversePoseTo(frame));
    const auto intoParent = frame->parent ? frame->parent->reducedInversePoseTo(common) : Plain::PlainPose{};
    setPose(frame, Plain::transformOf(Plain::composed(Plain::composed(intoParent, target), toFrom)));
    addConstraint(frame, SnapConstraintType::Placed);

    auto dofs = updateDOFs(mate, from, frame);
    if (dofs.empty()) {
        return;
    }
    auto angle = initialAngle(classes, *mate->mate);
    auto position = initialPosition(classes, *mate->mate);
    // The other side moves too while it is not fully snapped, unless the
    // other connector sits on the common ancestor itself: the frame found
    // above it then holds the whole mate, the root frame perhaps.
    auto other = findCommonAncestorChildFrame(to, from);
    if (isBelow(other, common) && !isFullySnapped(other, common)) {
        for (const auto& dof : updateDOFs(mate, to, other)) {
            bool keep = dof->type == SnapDOFType::Rotational ? angle.isDefault : position.isDefault;
            if (keep) {
                dofs.push_back(dof);
            } else {
                markUsed(*dof);
            }
        }
    }
    applyInitialAngle(mate, dofs, angle.isDefault, angle.value);
    applyInitialPosition(mate, dofs, position.isDefault, position.value);
}

// A given angle turns every open rotational DOF and uses it, so that the
// joint reads the angle: the second charge's side relative to the first's,
// so a DOF on the first charge's side turns the other way. Without one, the
// first open rotational DOF alone is turned into the mate's range (turning
// both sides by the same offset would cancel it) and stays open.
void Snap::applyInitialAngle(const MatePtr& mate, const std::vector<DOFPtr>& dofs, bool isDefault, double angle) {
    if (isDefault) {
        for (const auto& dof : dofs) {
            if (!dof->used && dof->type == SnapDOFType::Rotational) {
                double offset = rangeOffset(mate->rotational_ranges, dof->connector, rotationalRangeOffset);
                if (offset != 0.0) {
                    rotateFrame(offset, *dof);
                }
                return;
            }
        }
        return;
    }
    bool turned = false;
    for (const auto& dof : dofs) {
        if (!dof->used && dof->type == SnapDOFType::Rotational) {
            rotateFrame(isFirstCharge(*mate->mate, dof->connector) ? -angle : angle, *dof);
            markUsed(*dof);
            turned = true;
        }
    }
    if (!turned) {
        SPDLOG_TRACE("Initial angle of {} could not be satisfied. Could not find a DOF to rotate",
                     mate->mate->getName());
    }
}

// A given position slides every open translational DOF (the other way on the
// first charge's side, as for the angle). Without one, the first open
// translational DOF alone slides into the mate's range. Either way every
// open translational DOF is used.
void Snap::applyInitialPosition(const MatePtr& mate, const std::vector<DOFPtr>& dofs, bool isDefault,
                                double position) {
    std::vector<DOFPtr> open;
    for (const auto& dof : dofs) {
        if (!dof->used && dof->type == SnapDOFType::Translational) {
            open.push_back(dof);
        }
    }
    if (open.empty()) {
        return;
    }
    double distance = isDefault ? rangeOffset(mate->linear_ranges, open[0]->connector, linearRangeOffset) : position;
    if (isDefault && distance == 0.0) {
        return;
    }
    for (std::size_t i = 0; i < open.size(); ++i) {
        const auto& dof = open[i];
        if (!isDefault || i == 0) {
            const bool reversed = !isDefault && isFirstCharge(*mate->mate, dof->connector);
            const double travel = reversed ? -distance : distance;
            dof->frame->translate(carry(dof->connector, dof->frame->parent).mainAxis * travel);
        }
        markUsed(*dof);
    }
}

void Snap::placeWorldMates() {
    for (const auto& mate : world_mates) {
        if (!mate->mate->enable_snap()) {
            continue;
        }
        const ConnectorPtr& other = Internal::isWorld(mate->connector_a) ? mate->connector_b : mate->connector_a;
        FramePtr free;
        for (auto frame = connectorFrame(other, false); frame && frame->parent && !free; frame = frame->parent) {
            if (!isConstrained(frame)) {
                free = frame;
            }
        }
        // Where the model places the frames, nothing turns; the joint still
        // starts at its initial values, counted from there.
        if (!free) {
            continue;
        }
        auto angle = initialAngle(classes, *mate->mate);
        auto position = initialPosition(classes, *mate->mate);
        auto dofs = updateDOFs(mate, other, free);
        applyInitialAngle(mate, dofs, angle.isDefault, angle.value);
        applyInitialPosition(mate, dofs, position.isDefault, position.value);
        addConstraint(free, SnapConstraintType::Placed);
    }
}

}  // namespace Korvo::Physics3D::Snap
