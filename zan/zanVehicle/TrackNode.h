#pragma once
// A node of a track: one link of the belt, with its place in the loop. Its
// frame's z axis runs along the belt, its x axis points in towards the
// wheels and its y axis along the wheel axles; the link box reaches from
// -x to +x by half the track's thickness and starts at the frame's origin.

#include "zanSDK/LinkedSegment.h"

namespace zanVehicle {

class TrackNode : public zanSDK::LinkedSegment {
public:
    TrackNode(std::size_t index, zan::RigidBody* body, zan::Real length, const zan::Vec3& halfExtents);

    std::size_t getIndex() const { return index_; }

protected:
    ~TrackNode() override;

private:
    std::size_t index_;
};

using TrackNodeRef = zan::ref_ptr<TrackNode>;

} // namespace zanVehicle
