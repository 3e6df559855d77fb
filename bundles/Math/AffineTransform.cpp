// Rigid poses: a position and a rotation quaternion. A transform maps p to
// R p + position, with R the rotation of the normalised quaternion. An empty
// position counts as the origin and an empty rotation as the identity.

#include <cmath>

#include "bundles/Math/ElementsOf.h"
#include "bundles/Math/Math.h"
#include "bundles/Math/PlainPose.h"
#include "bundles/Math/PoseElements.h"

namespace Korvo::Math {

namespace {

// The elements Matrix4x4::fromVec3Quat gives the transform's matrix.
Internal::PoseElements poseMatrix(const AffineTransform& t) {
    const auto position = t.position();
    const auto rotation = t.rotation();
    double px = position ? position->x() : 0.0;
    double py = position ? position->y() : 0.0;
    double pz = position ? position->z() : 0.0;
    if (!rotation) {
        return Internal::translationElements(px, py, pz);
    }
    return Internal::poseElements(px, py, pz, {rotation->x(), rotation->y(), rotation->z(), rotation->w()});
}

}  // namespace

std::shared_ptr<AffineTransform> AffineTransform::create() { return from(nullptr, nullptr); }

// Keeps the very objects it is given.
std::shared_ptr<AffineTransform> AffineTransform::from(std::shared_ptr<Vec3> position, std::shared_ptr<Quat> rotation) {
    auto t = std::make_shared<AffineTransform>();
    t->position_ = position ? std::move(position) : Vec3::fromXYZ(0.0, 0.0, 0.0);
    t->rotation_ = rotation ? std::move(rotation) : Quat::fromXYZW(0.0, 0.0, 0.0, 1.0);
    return t;
}

std::shared_ptr<AffineTransform> AffineTransform::inverseOf(std::shared_ptr<Vec3> position,
                                                            std::shared_ptr<Quat> rotation) {
    return from(std::move(position), std::move(rotation))->inverse();
}

// The frame whose local z axis is the main axis and whose local x axis is
// the normal's part perpendicular to it; worked out on plain numbers, as a
// load makes one for many connectors.
std::shared_ptr<AffineTransform> AffineTransform::fromAxes(std::shared_ptr<Vec3> main_axis,
                                                           std::shared_ptr<Vec3> normal,
                                                           std::shared_ptr<Vec3> position) {
    const auto rotation = Internal::axesRotation(Internal::elementsOf(*main_axis), Internal::elementsOf(*normal));
    return from(std::move(position), Internal::quatOf(rotation));
}

std::shared_ptr<AffineTransform> AffineTransform::inverse() const {
    return Internal::transformOf(Internal::inverted(Internal::plainPoseOf(position_.get(), rotation_.get())));
}

std::shared_ptr<Vec3> AffineTransform::transformVec3Point(std::shared_ptr<Vec3> p) const {
    return Internal::vec3Of(Internal::appliedToPoint(poseMatrix(*this), Internal::elementsOf(*p)));
}

std::shared_ptr<Vec3> AffineTransform::transformVec3Vector(std::shared_ptr<Vec3> v) const {
    return Internal::vec3Of(Internal::appliedToVector(poseMatrix(*this), Internal::elementsOf(*v)));
}

}  // namespace Korvo::Math

using Korvo::Math::AffineTransform;

// Applies b first, then a; the result's rotation has w >= 0.
std::shared_ptr<AffineTransform> operator*(const std::shared_ptr<AffineTransform>& a,
                                           const std::shared_ptr<AffineTransform>& b) {
    namespace Internal = Korvo::Math::Internal;
    return Internal::transformOf(Internal::composed(Korvo::Math::poseMatrix(*a), Korvo::Math::poseMatrix(*b)));
}
