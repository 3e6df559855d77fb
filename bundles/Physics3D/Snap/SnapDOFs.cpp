// Snap, degrees of freedom: the ones a mate leaves on a frame, with
// duplicates and conflicts with the frame's earlier DOFs marked used, and the
// two moves that act through a DOF.

#include "bundles/Physics3D/Snap/Snap.h"

#include <spdlog/spdlog.h>

namespace Korvo::Physics3D::Snap {

namespace {

using Korvo::Math::AffineTransform;

// The DOFs each mate type leaves, in order; subclasses count (the classes
// are judged once per class of mate, as by a dynamic_cast).
std::vector<SnapDOFType> dofTypesOf(Core::ClassAnswers& classes, const Interactions::Mate* mate) {
    if (!mate) {
        return {};
    }
    if (classes.isA<Interactions::Hinge>(*mate)) {
        return {SnapDOFType::Rotational};
    }
    if (classes.isA<Interactions::Prismatic>(*mate)) {
        return {SnapDOFType::Translational};
    }
    if (classes.isA<Interactions::Cylindrical>(*mate)) {
        return {SnapDOFType::Translational, SnapDOFType::Rotational};
    }
    return {};
}

}  // namespace

std::vector<DOFPtr> Snap::updateDOFs(const MatePtr& mate, const ConnectorPtr& connector,
                                     const FramePtr& frame) const {
    std::vector<DOFPtr> created;
    for (auto type : dofTypesOf(classes, mate->mate.get())) {
        auto dof = std::make_shared<SnapDOF>();
        dof->type = type;
        dof->connector = connector;
        dof->frame = frame;
        dof->mate = mate;
        if (type == SnapDOFType::Rotational) {
            dof->rotational_ranges = mate->rotational_ranges;
        } else {
            dof->linear_ranges = mate->linear_ranges;
        }
        created.push_back(std::move(dof));
    }
    const auto& ancestor = mate->common_ancestor;
    std::size_t earlier = frame->dofs.size();
    for (const auto& d : created) {
        Vec3Ptr axisD, originD;
        if (!getAncestorFrameLine(ancestor, *d, axisD, originD)) {
            continue;
        }
        for (std::size_t i = 0; i < earlier; ++i) {
            auto& e = *frame->dofs[i];
            Vec3Ptr axisE, originE;
            if (!getAncestorFrameLine(ancestor, e, axisE, originE)) {
                continue;
            }
            // A duplicate is dropped; two different axes lock each other.
            bool duplicate = d->type == e.type ? sameLine(axisD, axisE)
                                               : sameLineAndOrigin(axisD, originD, axisE, originE);
            d->used = true;
            if (!duplicate) {
                markUsed(e);
            }
        }
    }
    for (const auto& d : created) {
        frame->dofs.push_back(d);
        SPDLOG_TRACE("Mate {} add dof", mate->mate->getName());
    }
    noteChanged(frame);
    return created;
}

bool Snap::getAncestorFrameLine(const FramePtr& ancestor, const SnapDOF& dof, Vec3Ptr& axis,
                                Vec3Ptr& origin) const {
    if (!connectorFrame(dof.connector, false)) {
        return false;
    }
    auto carried = carry(dof.connector, ancestor);
    axis = carried.mainAxis;
    origin = carried.position;
    return true;
}

// Turns the DOF's frame by angle radians (right-hand rule) about the DOF's
// axis line, as seen in the frame's parent.
void Snap::rotateFrame(double angle, const SnapDOF& dof) const {
    auto line = carry(dof.connector, dof.frame->parent);
    SPDLOG_TRACE("Rotating {} degrees {}", dof.frame->transform->getName(), angle);
    setPose(dof.frame, rotationAboutLine(line.position, line.mainAxis, angle) * dof.frame->localTransform());
}

// Slides the DOF's frame by distance times the DOF's axis (not made unit).
void Snap::translateFrame(double distance, const SnapDOF& dof) const {
    auto axis = carry(dof.connector, dof.frame->parent).mainAxis;
    setPose(dof.frame, AffineTransform::from(axis * distance, nullptr) * dof.frame->localTransform());
}

}  // namespace Korvo::Physics3D::Snap
