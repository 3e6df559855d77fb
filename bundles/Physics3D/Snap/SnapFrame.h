#pragma once
// One body or system of the model tree as the snapping solver sees it: the
// model's own local transform (held, not copied, so every move shows in the
// model), its parent frame and the DOFs that mates left on it.

#include <cstdint>
#include <memory>
#include <vector>

#include "bundles/Math/PlainPose.h"
#include "bundles/Physics3D/Physics3D.h"
#include "bundles/Physics3D/Snap/SnapGeometry.h"

namespace Korvo::Physics3D::Snap {

struct SnapDOF;

class SnapFrame {
public:
    // free is decided here, once: no coordinate of the position or the
    // rotation was given by the model.
    explicit SnapFrame(std::shared_ptr<Korvo::Physics3D::Transform> transform);

    // Maps this frame's local coordinates into the target's (into the world
    // when the target is empty or no ancestor); the identity for the frame itself.
    TransformPtr reduceTo(const std::shared_ptr<SnapFrame>& target) const;
    // The inverse of reduceTo.
    TransformPtr reduceInverseTo(const std::shared_ptr<SnapFrame>& target) const;
    // Writes the given pose into the model's transform.
    void updateTransform(const TransformPtr& transform);
    // Adds the offset (in the parent's coordinates) to the model's position.
    void translate(const Vec3Ptr& offset);
    // The model's pose of this frame, unset parts as origin and identity.
    TransformPtr localTransform() const;
    // The poses of localTransform, reduceTo and reduceInverseTo on plain
    // numbers, rounded alike, for a chain that makes one transform at its end.
    Korvo::Math::Internal::PlainPose localPose() const;
    Korvo::Math::Internal::PlainPose reducedPoseTo(const std::shared_ptr<SnapFrame>& target) const;
    Korvo::Math::Internal::PlainPose reducedInversePoseTo(const std::shared_ptr<SnapFrame>& target) const;

    std::shared_ptr<SnapFrame> parent;
    std::shared_ptr<Korvo::Physics3D::Transform> transform;
    std::vector<std::shared_ptr<SnapDOF>> dofs;
    bool free;
    bool kinematic = false;
    bool placed = false;
    std::int32_t depth = 0;
};

}  // namespace Korvo::Physics3D::Snap
