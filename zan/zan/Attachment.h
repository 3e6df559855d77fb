#pragma once
// One side of a constraint: a frame fixed in a rigid body (relative to the
// body's frame), or a frame in the world when there is no body.

#include "zan/Frame.h"
#include "zan/Referenced.h"
#include "zan/observer_ptr.h"
#include "zan/ref_ptr.h"

namespace zan {

class RigidBody;

class Attachment : public Referenced {
public:
    Attachment(RigidBody* body, Frame* frame);

    Frame* getFrame() const { return frame_.get(); }
    RigidBody* getRigidBody() const;
    // The frame's axes as rows, and origin, in the world.
    AffineMatrix4x4 getWorldMatrix() const { return frame_->getMatrix(); }

protected:
    ~Attachment() override;

private:
    ref_ptr<Frame> frame_;
    observer_ptr<RigidBody> body_;
};

} // namespace zan
