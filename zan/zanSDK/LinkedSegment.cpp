/*
 * Stores a link's body, length and half extents as given, without checking them, and hands the
 * body back.
 */
#include "zanSDK/LinkedSegment.h"

#include "zan/RigidBody.h"

namespace zanSDK {

LinkedSegment::LinkedSegment(zan::RigidBody* body, zan::Real length, const zan::Vec3& halfExtents)
    : body_(body), length_(length), halfExtents_(halfExtents) {}

LinkedSegment::~LinkedSegment() = default;

zan::RigidBody* LinkedSegment::getRigidBody() const {
    return body_.get();
}

} // namespace zanSDK
