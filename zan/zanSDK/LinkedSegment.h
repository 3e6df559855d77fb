#pragma once
// One link of a chain of rigid bodies: a rigid body whose frame starts at
// the link's beginning, with the link running along its z axis for its
// length, and the half extents of the box the link fills.

#include "zan/Math.h"
#include "zan/Referenced.h"
#include "zan/Vec3.h"
#include "zan/ref_ptr.h"

namespace zan {
class RigidBody;
}

namespace zanSDK {

class LinkedSegment : public zan::Referenced {
public:
    LinkedSegment(zan::RigidBody* body, zan::Real length, const zan::Vec3& halfExtents);

    zan::RigidBody* getRigidBody() const;
    zan::Real getLength() const { return length_; }
    const zan::Vec3& getHalfExtents() const { return halfExtents_; }

protected:
    ~LinkedSegment() override;

private:
    zan::ref_ptr<zan::RigidBody> body_;
    zan::Real length_;
    zan::Vec3 halfExtents_;
};

} // namespace zanSDK
