#pragma once
// The orientation of a directional friction model: the primary friction
// direction, given in the axes of a reference frame (world axes without
// one). At a contact it is projected onto the contact plane.

#include "zan/Frame.h"
#include "zan/Vec3.h"
#include "zan/ref_ptr.h"

namespace zan {

class OrientedFriction {
public:
    OrientedFriction(const Frame* referenceFrame, const Vec3& primaryDirection);
    virtual ~OrientedFriction();

    void setReferenceFrame(const Frame* frame) { referenceFrame_ = frame; }
    const Frame* getReferenceFrame() const { return referenceFrame_.get(); }
    void setPrimaryDirection(const Vec3& direction) { primaryDirection_ = direction; }
    const Vec3& getPrimaryDirection() const { return primaryDirection_; }
    // The primary direction in world axes.
    Vec3 getWorldPrimaryDirection() const;

private:
    ref_ptr<const Frame> referenceFrame_;
    Vec3 primaryDirection_;
};

} // namespace zan
