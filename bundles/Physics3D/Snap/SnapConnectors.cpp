// Snap, connectors: a connector as a transform and carried into another
// frame, and the two special connectors: a redirected connector is rewritten
// once into its redirected parent's frame, an adaptive connector takes the
// pose of its partner.

#include "bundles/Physics3D/Snap/Snap.h"

#include "bundles/Physics3D/Snap/SnapInternal.h"

namespace Korvo::Physics3D::Snap {

namespace {

using Internal::objectValue;
using Korvo::Math::AffineTransform;

// Judged once per class of connector: a failed dynamic_cast walks the
// connector's chain of base classes on every mate asked about in a sweep.
bool isRedirected(Core::ClassAnswers& classes, const ConnectorPtr& connector) {
    // A null connector answers false here, so callers may pass either side of a mate without
    // testing it first.
    return connector && classes.isA<Charges::RedirectedMateConnector>(*connector);
}

bool isAdaptive(Core::ClassAnswers& classes, const ConnectorPtr& connector) {
    return connector && classes.isA<Charges::AdaptiveMateConnector>(*connector);
}

}  // namespace

// Expects a transform whose translation is already the connector's new point, which is why both
// callers multiply the connector's position in last. The axes go through as vectors, so the
// translation leaves them alone, and they are made unit again before being stored.
void Snap::updateConnectorTransform(const ConnectorPtr& connector, const TransformPtr& transform,
                                    const Vec3Ptr& mainAxis, const Vec3Ptr& normal) {
    connector->setDynamic("position", objectValue(transform->position()));
    connector->setDynamic("main_axis", objectValue(transform->transformVec3Vector(mainAxis)->normal()));
    connector->setDynamic("normal", objectValue(transform->transformVec3Vector(normal)->normal()));
}

Korvo::Math::Internal::PlainPose Snap::connectorLocalPose(const ConnectorPtr& connector) {
    namespace Plain = Korvo::Math::Internal;
    Plain::PlainPose pose = Plain::plainPoseOf(connector->position().get(), nullptr);
    // The first call gives only the position; the rotation is then built from the two axes, both
    // of which must be present.
    pose.rotation =
        Plain::axesRotation(Plain::elementsOf(*connector->main_axis()), Plain::elementsOf(*connector->normal()));
    return pose;
}

// The result is the pose of the frame holding the connector; the connector's own position is not
// in it, so callers apply that themselves.
Korvo::Math::Internal::PlainPose Snap::connectorPoseIn(const ConnectorPtr& connector, const FramePtr& target) const {
    const auto& frame = connectorFrame(connector, false);
    noteReadPath(frame, target);
    return frame->reducedPoseTo(target);
}

Korvo::Math::Internal::VecElements Snap::finalPosition(const ConnectorPtr& connector, const FramePtr& target) const {
    namespace Plain = Korvo::Math::Internal;
    const auto m = Plain::matrixOf(connectorFrame(connector, false)->reducedPoseTo(target));
    return Plain::appliedToPoint(m, Plain::elementsOf(*connector->position()));
}

// The point takes the full pose, the directions only its turning part. With a frame shifted by
// (1,0,0) and not turned, a connector at (0,2,0) with main axis (0,0,1) gives the point (1,2,0)
// and the same axis.
Snap::Carried Snap::carry(const ConnectorPtr& connector, const FramePtr& target) const {
    namespace Plain = Korvo::Math::Internal;
    // Needed although connectorPoseIn notes the path: that path is empty when the connector's
    // frame is the target itself.
    noteReadConnector(connector);
    const auto m = Plain::matrixOf(connectorPoseIn(connector, target));
    return {Plain::vec3Of(Plain::appliedToPoint(m, Plain::elementsOf(*connector->position()))),
            Plain::vec3Of(Plain::appliedToVector(m, Plain::elementsOf(*connector->main_axis()))),
            Plain::vec3Of(Plain::appliedToVector(m, Plain::elementsOf(*connector->normal())))};
}

// Handling is remembered per connector, not per mate, so a connector shared by several mates is
// not carried over a second time.
bool Snap::hasUnhandledRedirectedConnector(const SnapMate& mate) const {
    for (const ConnectorPtr* connector : {&mate.connector_a, &mate.connector_b}) {
        if (isRedirected(classes, *connector) &&
            handled_redirected.count(static_cast<const Charges::RedirectedMateConnector*>(connector->get())) == 0) {
            return true;
        }
    }
    return false;
}

// The two sides are independent: one may be rewritten now while the other waits for a later look.
// The mate step goes no further until this returns true.
bool Snap::handleRedirectedConnectors(const SnapMate& mate) {
    for (const ConnectorPtr* connector : {&mate.connector_a, &mate.connector_b}) {
        if (!isRedirected(classes, *connector)) continue;
        auto redirected = std::static_pointer_cast<Charges::RedirectedMateConnector>(*connector);
        // A connector that cannot be rewritten yet stays out of the set, so it is tried again.
        if (handled_redirected.count(redirected.get()) == 0 && redirectLocalTransform(redirected)) {
            handled_redirected.insert(redirected.get());
            noteChangedConnector(*connector);
        }
    }
    return !hasUnhandledRedirectedConnector(mate);
}

// Only once the declaring frame and the redirected parent's frame are fully
// snapped relative to each other is their relative pose final.
bool Snap::redirectLocalTransform(const std::shared_ptr<Charges::RedirectedMateConnector>& connector) {
    // True asks for the frame with the redirection ignored, in whose coordinates the position and
    // axes still stand.
    auto declaring = connectorFrame(connector, true);
    auto redirected = frames.find(connector->redirected_parent().get());
    auto common = findCommonAncestor(declaring, redirected);
    if (!declaring || !redirected || !common) {
        return false;
    }
    if (!isFullySnapped(declaring, common) || !isFullySnapped(redirected, common)) {
        return false;
    }
    noteReadPath(redirected, common);
    noteReadPath(declaring, common);
    // Read from right to left: the point goes up from the declaring frame to the common ancestor,
    // then down into the redirected parent's frame. Without turns, a point at x = 1, a declaring
    // frame at 5 and a redirected one at 2 give 1 + 5 - 2 = 4.
    auto y = redirected->reduceInverseTo(common) * declaring->reduceTo(common) *
             AffineTransform::from(connector->position(), nullptr);
    updateConnectorTransform(connector, y, connector->main_axis(), connector->normal());
    noteChangedConnector(connector);
    return true;
}

bool Snap::hasAdaptiveConnector(const SnapMate& mate) const {
    return isAdaptive(classes, mate.connector_a) || isAdaptive(classes, mate.connector_b);
}

bool Snap::handleAdaptiveConnector(const SnapMate& mate) {
    // Should both connectors be adaptive, A takes the pose of B.
    bool firstAdaptive = isAdaptive(classes, mate.connector_a);
    if (!firstAdaptive && !isAdaptive(classes, mate.connector_b)) {
        return false;
    }
    const auto& adaptive = firstAdaptive ? mate.connector_a : mate.connector_b;
    const auto& other = firstAdaptive ? mate.connector_b : mate.connector_a;
    auto adaptiveFrame = connectorFrame(adaptive, false);
    auto otherFrame = connectorFrame(other, false);
    auto common = findCommonAncestor(adaptiveFrame, otherFrame);
    if (!common) {
        return false;
    }
    noteReadPath(adaptiveFrame, common);
    noteReadPath(otherFrame, common);
    // The partner's point goes up to the common ancestor and down into the adaptive connector's
    // frame; the adaptive connector's earlier pose plays no part and is overwritten.
    auto z = adaptiveFrame->reduceInverseTo(common) * otherFrame->reduceTo(common) *
             AffineTransform::from(other->position(), nullptr);
    updateConnectorTransform(adaptive, z, other->main_axis(), other->normal());
    noteChangedConnector(adaptive);
    return true;
}

// The frame just below the common ancestor on c1's side.
FramePtr Snap::findCommonAncestorChildFrame(const ConnectorPtr& c1, const ConnectorPtr& c2) const {
    auto frame = connectorFrame(c1, false);
    auto common = findCommonAncestor(frame, connectorFrame(c2, false));
    // From hand in the chain root, arm, hand, with root as the common ancestor, the walk stops at
    // arm. Without a common ancestor it ends at the topmost frame.
    while (frame && frame->parent && frame->parent != common) {
        frame = frame->parent;
    }
    return frame;
}

}  // namespace Korvo::Physics3D::Snap
