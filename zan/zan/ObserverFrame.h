#pragma once
// A frame that follows a rigid body (or stands still in the world without
// one) and reports its motion: world values, and values relative to
// another observer frame, in that frame's axes. A missing reference frame
// stands for the world. Accelerations are those of the last step.

#include "zan/AffineMatrix4x4.h"
#include "zan/Frame.h"
#include "zan/Object.h"
#include "zan/Quat.h"
#include "zan/Vec3.h"
#include "zan/observer_ptr.h"
#include "zan/ref_ptr.h"

namespace zan {

class RigidBody;

class ObserverFrame : public Object {
public:
    ObserverFrame(RigidBody* body = nullptr, const AffineMatrix4x4& transform = AffineMatrix4x4());
    ObserverFrame(const Name& name, RigidBody* body, const AffineMatrix4x4& transform);

    Frame* getFrame() const { return frame_.get(); }
    RigidBody* getRigidBody() const;
    void setLocalTransform(const AffineMatrix4x4& transform) { frame_->setLocalMatrix(transform); }
    const AffineMatrix4x4& getLocalTransform() const { return frame_->getLocalMatrix(); }
    AffineMatrix4x4 getTransform() const { return frame_->getMatrix(); }

    Vec3 getPosition() const;
    Quat getRotation() const;
    Vec3 getVelocity() const;
    Vec3 getAngularVelocity() const;
    Vec3 getAcceleration() const;
    Vec3 getAngularAcceleration() const;

    Vec3 getRelativePosition(const ObserverFrame* reference) const;
    Quat getRelativeRotation(const ObserverFrame* reference) const;
    Vec3 getRelativeVelocity(const ObserverFrame* reference) const;
    Vec3 getRelativeAngularVelocity(const ObserverFrame* reference) const;
    Vec3 getRelativeAcceleration(const ObserverFrame* reference) const;
    Vec3 getRelativeAngularAcceleration(const ObserverFrame* reference) const;

protected:
    ~ObserverFrame() override;

private:
    // World vectors into the reference frame's axes.
    static Vec3 inAxesOf(const ObserverFrame* reference, const Vec3& world);

    ref_ptr<Frame> frame_;
    observer_ptr<RigidBody> body_;
};

using ObserverFrameRef = ref_ptr<ObserverFrame>;

} // namespace zan
