#pragma once
// A wheel a track runs around: a rigid body and the wheel's frame in it
// (the wheel turns about the frame's y axis, centred on its origin), its
// radius and its model.

#include "zan/AffineMatrix4x4.h"
#include "zan/Object.h"
#include "zan/ref_ptr.h"

namespace zan {
class RigidBody;
}

namespace zanVehicle {

class TrackWheel : public zan::Object {
public:
    enum Model { SPROCKET = 0, IDLER = 1, ROLLER = 2 };

    // A radius that is not a positive number, or a null body, is logged;
    // the track then runs around nothing here.
    TrackWheel(Model model, zan::Real radius, zan::RigidBody* body, const zan::AffineMatrix4x4& transform);

    Model getModel() const { return model_; }
    zan::Real getRadius() const { return radius_; }
    zan::RigidBody* getRigidBody() const;
    // The wheel's frame relative to its body.
    const zan::AffineMatrix4x4& getLocalTransform() const { return transform_; }
    // The wheel's frame, centre and axle direction in the world.
    zan::AffineMatrix4x4 getTransform() const;
    bool isValid() const;

protected:
    ~TrackWheel() override;

private:
    Model model_;
    zan::Real radius_;
    zan::ref_ptr<zan::RigidBody> body_;
    zan::AffineMatrix4x4 transform_;
};

using TrackWheelRef = zan::ref_ptr<TrackWheel>;

} // namespace zanVehicle
