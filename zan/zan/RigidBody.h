#pragma once
// A rigid body: an ODE body while it is in a simulation. Its frame places
// the body (relative to the assembly that holds it), its centre-of-mass frame
// sits in the body frame, and its geometries collide for it. Velocities are
// those of the centre of mass, in world axes. Motion control: 1 static,
// 2 kinematic (moves at its set velocities whatever pushes it; ODE's
// kinematic mode), 3 dynamic.
//
// Bodies that rigid locks or merged bodies hold together are welded into one
// ODE body for the solver (Internal::Weld): each keeps its own mass
// properties and motion control, and reads its pose and velocities from the
// weld at its fixed place in it.
//
// The setters of what the engine takes from the body (placement,
// velocities, motion control, geometries, mass properties) take the body's
// own lock, and its simulation's while it is in one (see
// zanSDK::ChangeGuard), so that they may run while another thread steps the
// simulation or takes the body in or out. Reading a body while its
// simulation steps stays unsupported.

#include "zan/AffineMatrix4x4.h"
#include "zan/Frame.h"
#include "zan/MassProperties.h"
#include "zan/Object.h"
#include "zan/OdeFwd.h"
#include "zan/Vec3.h"
#include "zan/ref_ptr.h"
#include "zanCollide/Geometry.h"
#include "zanSDK/SimulationMembership.h"

namespace zanSDK {
class Simulation;
}

namespace zanVehicle {
class Track;
}

namespace zan::Internal {
class Weld;
}

namespace zan {

class RigidBody : public Object {
public:
    // Of a fixed type, so that any number a caller casts to it is a value
    // the setter can look at and refuse.
    enum MotionControl : int { STATIC = 1, KINEMATICS = 2, DYNAMICS = 3 };

    explicit RigidBody(const Name& name = Name());

    Frame* getFrame() const { return frame_.get(); }
    Frame* getCmFrame() const { return cmFrame_.get(); }
    MassProperties* getMassProperties() { return &massProperties_; }
    const MassProperties* getMassProperties() const { return &massProperties_; }

    // Placement relative to the holding assembly.
    void setLocalTransform(const AffineMatrix4x4& transform);
    const AffineMatrix4x4& getLocalTransform() const { return frame_->getLocalMatrix(); }
    // Placement in the world.
    void setTransform(const AffineMatrix4x4& transform);
    AffineMatrix4x4 getTransform() const { return frame_->getMatrix(); }
    void setPosition(const Vec3& position);
    void setPosition(Real x, Real y, Real z) { setPosition(Vec3(x, y, z)); }
    Vec3 getPosition() const { return frame_->getTranslate(); }
    void setRotation(const Quat& rotation);
    Quat getRotation() const { return frame_->getRotate(); }
    Vec3 getCmPosition() const { return cmFrame_->getTranslate(); }

    // A velocity that is not finite, or faster than MaxSpeed, is logged and
    // refused (false); the previous one stays.
    bool setVelocity(const Vec3& velocity);
    const Vec3& getVelocity() const { return velocity_; }
    bool setAngularVelocity(const Vec3& velocity);
    const Vec3& getAngularVelocity() const { return angularVelocity_; }
    // Over the last step.
    const Vec3& getAcceleration() const { return acceleration_; }
    const Vec3& getAngularAcceleration() const { return angularAcceleration_; }
    // Velocity of a point given in world coordinates, moving with the body.
    Vec3 getPointVelocity(const Vec3& worldPoint) const;

    // A control outside 1 to 3 is logged and refused (false).
    bool setMotionControl(MotionControl control);
    bool setMotionControl(int control);
    MotionControl getMotionControl() const { return motionControl_; }

    // False when the geometry is held by this or another body already. The
    // second argument is accepted for callers that pass it; it changes
    // nothing, the mass properties are always generated whole.
    bool add(zanCollide::Geometry* geometry, bool incrementalMassUpdate = false);
    bool remove(zanCollide::Geometry* geometry);
    const zanCollide::GeometryRefVector& getGeometries() const { return geometries_; }
    zanCollide::Geometry* getGeometry(const Name& name) const;

    // Generates what the auto-generate mask asks for now. Needed only after
    // changing the density of a material the body's geometries already use.
    void updateMassProperties();

    zanSDK::Simulation* getSimulation() const { return membership_.simulation(); }

    // Engine use.
    const zanSDK::SimulationMembership& getMembership() const { return membership_; }
    void massPropertiesChanged() { massDirty_ = true; }
    // Generates the mass properties again if a geometry or the mask changed.
    void refreshMassProperties();
    // The ODE body that carries the body: its own, or its weld's.
    dxBody* getOdeBody() const { return odeBody_; }
    Internal::Weld* getWeld() const { return weld_; }

protected:
    ~RigidBody() override;

private:
    friend class zanSDK::Simulation;
    friend class Internal::Weld;
    // A track makes its belt's hinges on shortened nodes (makeTensionedHinges).
    friend class zanVehicle::Track;
    void attach(zanSDK::Simulation* simulation);
    void detach();
    void pushIfMoved();
    // Reads the state ODE's step left. False when it diverged (not finite,
    // or faster than MaxSpeed): the body is then logged and put back where
    // it was before the step, at rest.
    bool pull(Real h);
    bool pullFromWeld(Real h);
    void takeVelocities(const Vec3& velocity, const Vec3& angularVelocity, Real h);
    // After a step taken in parts, each pulled: the accelerations over the
    // whole step `h`, from the velocities at its start.
    void accelerateFrom(const Vec3& velocity, const Vec3& angularVelocity, Real h);
    void reportDivergence(const Vec3& position, const Vec3& velocity, const Vec3& angularVelocity);

    // The weld moves the body as its part: `offset` places the body's frame
    // in the weld's ODE body.
    void joinWeld(Internal::Weld* weld, dxBody* carrier, const AffineMatrix4x4& offset);
    // On its own body again, where it is and moving as it moves.
    void leaveWeld();
    // Where the weld puts it now.
    void placeInWeld();

    // Moves the body's frame with the body's locks held.
    template <typename Move>
    void place(Move move);
    // refreshMassProperties with the body's locks held.
    void refreshMass();
    void generateMassProperties();
    // True when a geometry moved in the body since the mass properties were
    // generated.
    bool geometriesMoved() const;
    void applyMassToOde();
    void applyMotionControl();
    void placeOdeBody(const AffineMatrix4x4& frameWorld);
    AffineMatrix4x4 bodyFrameToOdeBody() const {
        return weld_ ? weldOffset_ : cmFrame_->getLocalMatrix().inverse();
    }
    const AffineMatrix4x4& cmInverse();
    Real defaultDensity() const;

    ref_ptr<Frame> frame_;
    ref_ptr<Frame> cmFrame_;
    MassProperties massProperties_;
    zanCollide::GeometryRefVector geometries_;
    Vec3 velocity_;
    Vec3 angularVelocity_;
    Vec3 acceleration_;
    Vec3 angularAcceleration_;
    MotionControl motionControl_ = DYNAMICS;
    bool massDirty_ = true;
    bool diverged_ = false;
    Vector<AffineMatrix4x4> massPlacements_;

    zanSDK::SimulationMembership membership_;
    // The body's own ODE body: its mass properties and motion control.
    dxBody* ownBody_ = nullptr;
    // What carries its geometries and joints: its own body or its weld's.
    dxBody* odeBody_ = nullptr;
    Internal::Weld* weld_ = nullptr;
    AffineMatrix4x4 weldOffset_;
    AffineMatrix4x4 syncedFrame_;
    AffineMatrix4x4 syncedCm_;
    // cmInverse() and the local transform it inverts.
    AffineMatrix4x4 cmInverseOf_;
    AffineMatrix4x4 cmInverse_;
};

using RigidBodyRef = ref_ptr<RigidBody>;
using RigidBodyRefVector = Vector<RigidBodyRef>;

} // namespace zan
