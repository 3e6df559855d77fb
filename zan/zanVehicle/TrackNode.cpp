/*
 * Hands the body, length and half extents to zanSDK::LinkedSegment and keeps only the index
 * itself.
 */
#include "zanVehicle/TrackNode.h"

namespace zanVehicle {

TrackNode::TrackNode(std::size_t index, zan::RigidBody* body, zan::Real length, const zan::Vec3& halfExtents)
    : zanSDK::LinkedSegment(body, length, halfExtents), index_(index) {}

TrackNode::~TrackNode() = default;

} // namespace zanVehicle
