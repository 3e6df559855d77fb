// Frame algebra of the snapping solver: composing local transforms along the
// frame tree, and the two writers of a frame's pose.

#include "bundles/Physics3D/Snap/SnapFrame.h"

#include <spdlog/spdlog.h>

#include <initializer_list>

#include "bundles/Physics3D/Snap/SnapInternal.h"

namespace Korvo::Physics3D::Snap {

namespace {

using Internal::objectValue;
using Internal::ownerName;
using Korvo::Math::AffineTransform;

// Absent, or every named member still holds its declared default.
bool allDefault(const Korvo::Core::Object* object, std::initializer_list<const char*> members) {
    if (!object) {
        return true;
    }
    for (const char* member : members) {
        if (!object->isDefault(member)) {
            return false;
        }
    }
    return true;
}

}  // namespace

// The initialiser of free reads the member transform, not the parameter, which has been moved from
// by then; this works because the class declares transform before free. Later pose writes leave
// free as it was set here.
SnapFrame::SnapFrame(std::shared_ptr<Korvo::Physics3D::Transform> transform_)
    : transform(std::move(transform_)),
      free(allDefault(transform->position().get(), {"x", "y", "z"}) &&
           allDefault(transform->rotation().get(), {"x", "y", "z", "w"})) {}

TransformPtr SnapFrame::localTransform() const {
    return AffineTransform::from(transform->position(), transform->rotation());
}

TransformPtr SnapFrame::reduceTo(const std::shared_ptr<SnapFrame>& target) const {
    // The walk below starts at the parent and would never meet this frame, so without this case it
    // would run past the root and give the pose in the world.
    if (target.get() == this) {
        return AffineTransform::create();
    }
    auto result = localTransform();
    // Each ancestor multiplies from the left: for a frame F in P in G, with the target above G,
    // the result grows from F to P * F to G * P * F. The target's own transform stays out, since
    // the result is in its coordinates.
    for (auto ancestor = parent; ancestor && ancestor != target; ancestor = ancestor->parent) {
        result = ancestor->localTransform() * result;
    }
    return result;
}

Korvo::Math::Internal::PlainPose SnapFrame::localPose() const {
    return Korvo::Math::Internal::plainPoseOf(transform->position().get(), transform->rotation().get());
}

Korvo::Math::Internal::PlainPose SnapFrame::reducedPoseTo(const std::shared_ptr<SnapFrame>& target) const {
    namespace Plain = Korvo::Math::Internal;
    if (target.get() == this) {
        return {};
    }
    auto result = localPose();
    for (auto ancestor = parent; ancestor && ancestor != target; ancestor = ancestor->parent) {
        result = Plain::composed(ancestor->localPose(), result);
    }
    return result;
}

Korvo::Math::Internal::PlainPose SnapFrame::reducedInversePoseTo(const std::shared_ptr<SnapFrame>& target) const {
    namespace Plain = Korvo::Math::Internal;
    if (target.get() == this) {
        return {};
    }
    // Parent links lead only upwards, but the inverse has to start at the outermost ancestor, so
    // the chain is gathered first and then read backwards. The raw pointers hold because the
    // parent links own the frames.
    std::vector<const SnapFrame*> ancestors;
    for (auto ancestor = parent; ancestor && ancestor != target; ancestor = ancestor->parent) {
        ancestors.push_back(ancestor.get());
    }
    Plain::PlainPose result;
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
        result = Plain::composed(Plain::inverted((*it)->localPose()), result);
    }
    // This frame's own inverse comes last, on the left: for F in P in G the result is inv(F) *
    // inv(P) * inv(G).
    return Plain::composed(Plain::inverted(localPose()), result);
}

TransformPtr SnapFrame::reduceInverseTo(const std::shared_ptr<SnapFrame>& target) const {
    if (target.get() == this) {
        return AffineTransform::create();
    }
    std::vector<const SnapFrame*> ancestors;
    for (auto ancestor = parent; ancestor && ancestor != target; ancestor = ancestor->parent) {
        ancestors.push_back(ancestor.get());
    }
    // Starts as the identity, so a frame directly below the target gets just its own inverse.
    auto result = AffineTransform::create();
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it) {
        const auto& t = (*it)->transform;
        result = AffineTransform::inverseOf(t->position(), t->rotation()) * result;
    }
    return AffineTransform::inverseOf(transform->position(), transform->rotation()) * result;
}

void SnapFrame::updateTransform(const TransformPtr& pose) {
    auto p = pose->position();
    auto q = pose->rotation();
    transform->setDynamic("position", objectValue(p));
    transform->setDynamic("rotation", objectValue(q));
    SPDLOG_TRACE("Updating transform of {}: {} {} {} {} {} {} {}", ownerName(*transform), p->x(), p->y(), p->z(),
                 q->x(), q->y(), q->z(), q->w());
}

void SnapFrame::translate(const Vec3Ptr& offset) {
    // An unset position counts as the origin, so the first offset becomes the position itself.
    auto position = transform->position() ? transform->position() : Korvo::Math::Vec3::fromXYZ(0.0, 0.0, 0.0);
    // The sum ignores the frame's rotation: position (1, 0, 0) and offset (0, 0, 2) give (1, 0, 2)
    // however the frame is turned.
    auto moved = position + offset;
    transform->setDynamic("position", objectValue(moved));
    SPDLOG_TRACE("Updating transform of {}: {} {} {}", ownerName(*transform), moved->x(), moved->y(), moved->z());
}

}  // namespace Korvo::Physics3D::Snap
