/*
 * Carries a body's state between its frames and the ODE body that moves it. The setters change the
 * frames and fields under a ChangeGuard; pushIfMoved then hands changed mass and placement to ODE,
 * and pull reads back what a step left. ownBody_ exists from attach to detach, while odeBody_ is
 * that body or, between joinWeld and leaveWeld, the weld's. syncedFrame_ is the placement last
 * agreed with ODE: a frame that differs from it has been moved from outside, and a diverged body
 * goes back to it. Matrices compose as local * parent throughout.
 */
#include "zan/RigidBody.h"

#include "internal/MassTools.h"
#include "internal/Ode.h"
#include "internal/Weld.h"
#include "zan/DynamicsSystem.h"
#include "zan/RefLists.h"
#include "zanSDK/ChangeGuard.h"
#include "zanSDK/MaterialManager.h"
#include "zanSDK/Simulation.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstring>

namespace zan {

// The centre-of-mass frame hangs under the body frame, so moving the body carries its centre of
// mass along.
RigidBody::RigidBody(const Name& name) : Object(name), frame_(new Frame()), cmFrame_(new Frame()), massProperties_(this) {
    frame_->setRigidBody(this);
    cmFrame_->setParent(frame_.get());
}

RigidBody::~RigidBody() {
    detach();
    // Geometries are reference counted and may outlive the body, so their pointer back to it is
    // cleared.
    for (const zanCollide::GeometryRef& g : geometries_) g->setRigidBody(nullptr);
}

// Only the frame changes here. A body in a simulation reaches ODE later, when pushIfMoved finds
// the frame different from syncedFrame_.
template <typename Move>
void RigidBody::place(Move move) {
    const zanSDK::ChangeGuard held(membership_);
    move(*frame_);
}

void RigidBody::setLocalTransform(const AffineMatrix4x4& transform) {
    place([&](Frame& frame) { frame.setLocalMatrix(transform); });
}

void RigidBody::setTransform(const AffineMatrix4x4& transform) {
    place([&](Frame& frame) { frame.setMatrix(transform); });
}

void RigidBody::setPosition(const Vec3& position) {
    place([&](Frame& frame) { frame.setTranslate(position); });
}

void RigidBody::setRotation(const Quat& rotation) {
    place([&](Frame& frame) { frame.setRotate(rotation); });
}

// The value is stored whatever the motion control, but a static body does not pass it on: set to
// (1, 0, 0), it reports that from getVelocity while its ODE body stays at rest. applyMotionControl
// hands the stored value over once the body becomes kinematic or dynamic.
bool RigidBody::setVelocity(const Vec3& velocity) {
    if (!isSpeed(velocity)) {
        SPDLOG_ERROR("Velocity ({}, {}, {}) of rigid body {} is not a finite speed of at most {} and is refused",
                     velocity[0], velocity[1], velocity[2], getName().str(), MaxSpeed);
        return false;
    }
    const zanSDK::ChangeGuard held(membership_);
    velocity_ = velocity;
    if (weld_)
        weld_->velocitySet(*this);
    else if (odeBody_ && motionControl_ != STATIC)
        dBodySetLinearVel(odeBody_, velocity[0], velocity[1], velocity[2]);
    return true;
}

bool RigidBody::setAngularVelocity(const Vec3& velocity) {
    if (!isSpeed(velocity)) {
        SPDLOG_ERROR("Angular velocity ({}, {}, {}) of rigid body {} is not a finite speed of at most {} and is "
                     "refused",
                     velocity[0], velocity[1], velocity[2], getName().str(), MaxSpeed);
        return false;
    }
    const zanSDK::ChangeGuard held(membership_);
    angularVelocity_ = velocity;
    if (weld_)
        weld_->velocitySet(*this);
    else if (odeBody_ && motionControl_ != STATIC)
        dBodySetAngularVel(odeBody_, velocity[0], velocity[1], velocity[2]);
    return true;
}

Vec3 RigidBody::getPointVelocity(const Vec3& worldPoint) const {
    // The velocity of the centre of mass plus the spin's share, w x r, with r from the centre of
    // mass to the point. At rest but turning at (0, 0, 2), a point at r = (1, 0, 0) moves at (0,
    // 2, 0).
    return velocity_ + (angularVelocity_ ^ (worldPoint - getCmPosition()));
}

bool RigidBody::setMotionControl(MotionControl control) {
    return setMotionControl(int(control));
}

bool RigidBody::setMotionControl(int control) {
    if (control < STATIC || control > DYNAMICS) {
        SPDLOG_ERROR("Motion control {} of rigid body {} is not 1, 2 or 3 and is ignored", control, getName().str());
        return false;
    }
    const zanSDK::ChangeGuard held(membership_);
    motionControl_ = MotionControl(control);
    applyMotionControl();
    return true;
}

bool RigidBody::add(zanCollide::Geometry* geometry, bool) {
    if (!geometry) return false;
    // The geometry may be in a simulation on its own, so its place is guarded together with the
    // body's.
    const zanSDK::ChangeGuard held(membership_, geometry->getSimulationPlace());
    if (geometry->getRigidBody()) {
        if (geometry->getRigidBody() != this)
            SPDLOG_ERROR("Geometry {} already belongs to rigid body {}", geometry->getName().str(),
                         geometry->getRigidBody()->getName().str());
        return false;
    }
    // A geometry that stood alone in a simulation leaves it first; from here on it goes in and out
    // with the body.
    if (geometry->getSimulation()) geometry->getSimulation()->remove(geometry);
    geometries_.push_back(geometry);
    geometry->setRigidBody(this);
    geometry->getFrame()->setParent(frame_.get());
    if (odeBody_) geometry->attach(getSimulation(), odeBody_, bodyFrameToOdeBody());
    massPropertiesChanged();
    return true;
}

bool RigidBody::remove(zanCollide::Geometry* geometry) {
    const zanSDK::ChangeGuard held(membership_);
    auto it = std::find(geometries_.begin(), geometries_.end(), geometry);
    if (it == geometries_.end()) return false;
    // The list may hold the last reference, so this one keeps the geometry alive through the steps
    // after the erase.
    zanCollide::GeometryRef keep = *it;
    geometries_.erase(it);
    keep->detach();
    keep->setRigidBody(nullptr);
    keep->getFrame()->setParent(nullptr);
    massPropertiesChanged();
    return true;
}

zanCollide::Geometry* RigidBody::getGeometry(const Name& name) const {
    return Internal::firstNamed(geometries_, name);
}

void RigidBody::updateMassProperties() {
    const zanSDK::ChangeGuard held(membership_);
    // A changed density moves no geometry, so geometriesMoved would not notice it; the flag forces
    // the work.
    massDirty_ = true;
    refreshMass();
}

Real RigidBody::defaultDensity() const {
    // The fallback for geometries without a material depends on the simulation, so the same body
    // may weigh differently once it is attached.
    if (zanSDK::Simulation* simulation = getSimulation())
        return simulation->getMaterialManager()->getDefaultMaterial()->getBulkMaterial()->getDensity();
    return BulkMaterial().getDensity();
}

// Sums the parts in the body frame, then expresses the inertia about the centre of mass and in the
// axes of the centre-of-mass frame. Only the generated values are written here; refreshMass moves
// the frame and informs ODE.
void RigidBody::generateMassProperties() {
    Internal::ensureOde();
    dMass total;
    dMassSetZero(&total);
    for (const zanCollide::GeometryRef& g : geometries_) {
        // Sensors and geometries without a shape add no mass.
        if (g->isSensor() || !g->getShape()) continue;
        Real density = g->getMaterial() ? g->getMaterial()->getBulkMaterial()->getDensity() : defaultDensity();
        dMass part;
        dMassSetZero(&part);
        if (g->getShape()->computeMass(part, density))
            Internal::addPlacedMass(total, part, g->getShape()->getLocalTransform() * g->getLocalTransform());
    }
    MassProperties& mp = massProperties_;
    mp.generatedMass_ = total.mass > 0 ? total.mass : 0;
    // With no mass there is no centre to divide out, so centre and inertia are set to zero rather
    // than left from an earlier run.
    if (total.mass <= 0) {
        mp.generatedCenter_ = Vec3();
        mp.generatedInertia_ = SPDMatrix3x3(0, 0, 0, 0, 0, 0);
        return;
    }
    mp.generatedCenter_ = Internal::toVec3(total.c);
    // The parts were summed about the body's origin; shifting by minus the centre makes the tensor
    // one about the centre of mass. The centre has to be read first, as the shift changes total.c.
    dMassTranslate(&total, -total.c[0], -total.c[1], -total.c[2]);
    // ODE stores its 3x3 matrices in rows of four, so entries 3 and 7 are padding and the second
    // row starts at 4.
    Matrix3x3 inBody(total.I[0], total.I[1], total.I[2], total.I[4], total.I[5], total.I[6], total.I[8], total.I[9],
                     total.I[10]);
    // Into the axes of the centre-of-mass frame.
    Matrix3x3 axes = cmFrame_->getLocalMatrix().get3x3();
    mp.generatedInertia_ = SPDMatrix3x3(axes * inBody * axes.transpose());
}

bool RigidBody::geometriesMoved() const {
    // Differing lengths settle it, and equal ones let the loop index both lists by the same i.
    if (massPlacements_.size() != geometries_.size()) return true;
    for (std::size_t i = 0; i < geometries_.size(); ++i)
        if (geometries_[i]->getLocalTransform() != massPlacements_[i]) return true;
    return false;
}

void RigidBody::refreshMassProperties() {
    const zanSDK::ChangeGuard held(membership_);
    refreshMass();
}

void RigidBody::refreshMass() {
    // Cheap when nothing changed, which lets pushIfMoved call it each time.
    if (!massDirty_ && !geometriesMoved()) return;
    massDirty_ = false;
    massPlacements_.clear();
    for (const zanCollide::GeometryRef& g : geometries_) massPlacements_.push_back(g->getLocalTransform());
    generateMassProperties();
    // Without CM_OFFSET in the mask the centre-of-mass frame stays where it was put. Moving it
    // after the generation is fine, since that reads only the frame's rotation.
    if (massProperties_.mask_ & MassProperties::CM_OFFSET)
        cmFrame_->setLocalTranslate(massProperties_.generatedCenter_);
    applyMassToOde();
}

void RigidBody::applyMassToOde() {
    // Setting a mass on a kinematic ODE body would give it a finite inverse mass again and so undo
    // the kinematic mode. A body that is not dynamic therefore waits until applyMotionControl
    // makes it so.
    if (!ownBody_ || motionControl_ != DYNAMICS) return;
    Real mass = massProperties_.getMass();
    SPDMatrix3x3 I = massProperties_.getInertiaTensor();
    dMass m;
    dMassSetParameters(&m, mass, 0, 0, 0, I(0, 0), I(1, 1), I(2, 2), I(0, 1), I(0, 2), I(1, 2));
    if (!massProperties_.isIntegrable() || !dMassCheck(&m)) {
        SPDLOG_ERROR("Rigid body {} has mass {} and an inertia tensor that is not positive definite; its "
                     "dynamics keep the previous mass properties",
                     getName().str(), mass);
        return;
    }
    dBodySetMass(ownBody_, &m);
}

// On the body's own ODE body; a weld takes up the change before the next
// step.
void RigidBody::applyMotionControl() {
    // Outside a simulation the control is only stored; attach calls this again once there is an
    // ODE body.
    if (!ownBody_) return;
    const bool dynamic = motionControl_ == DYNAMICS;
    if (dynamic) {
        dBodySetDynamic(ownBody_);
        applyMassToOde();
    } else {
        dBodySetKinematic(ownBody_);
    }
    // Static bodies are kinematic to ODE, which moves those by their velocity, so a static one
    // must be given zero or it would drift.
    Vec3 v = dynamic || motionControl_ == KINEMATICS ? velocity_ : Vec3();
    Vec3 w = dynamic || motionControl_ == KINEMATICS ? angularVelocity_ : Vec3();
    dBodySetLinearVel(ownBody_, v[0], v[1], v[2]);
    dBodySetAngularVel(ownBody_, w[0], w[1], w[2]);
}

// ODE places a body by its centre of mass, so the centre-of-mass frame is composed with the
// body's. With the centre at (1, 0, 0) in an unturned body at (5, 0, 0), the ODE body goes to (6,
// 0, 0). Both matrices are recorded for pushIfMoved to compare with.
void RigidBody::placeOdeBody(const AffineMatrix4x4& frameWorld) {
    AffineMatrix4x4 cmWorld = cmFrame_->getLocalMatrix() * frameWorld;
    Vec3 p = cmWorld.getTranslate();
    dBodySetPosition(ownBody_, p[0], p[1], p[2]);
    dMatrix3 rotation;
    Internal::toOde(cmWorld, rotation);
    dBodySetRotation(ownBody_, rotation);
    syncedFrame_ = frameWorld;
    syncedCm_ = cmFrame_->getLocalMatrix();
}

void RigidBody::attach(zanSDK::Simulation* simulation) {
    detach();
    // Set before the mass is generated, because defaultDensity looks up the simulation.
    membership_.setSimulation(simulation);
    ownBody_ = odeBody_ = dBodyCreate(simulation->getDynamicsSystem()->getWorld());
    dBodySetData(ownBody_, this);
    // Finite rotation steps cost more than infinitesimal ones but follow fast spins more
    // accurately.
    dBodySetFiniteRotationMode(ownBody_, 1);
    // The default density may be another one here, so the mass is generated again. That can move
    // the centre of mass, which is why placing the ODE body and attaching the geometries, both
    // dependent on it, come after.
    massDirty_ = true;
    refreshMass();
    applyMotionControl();
    placeOdeBody(frame_->getMatrix());
    for (const zanCollide::GeometryRef& g : geometries_) g->attach(simulation, odeBody_, bodyFrameToOdeBody());
}

void RigidBody::detach() {
    // Does nothing outside a simulation, so attach and the destructor can call it without asking.
    if (!ownBody_) return;
    if (weld_) weld_->dissolve();
    // The geometries let go before the ODE body they are attached to is destroyed.
    for (const zanCollide::GeometryRef& g : geometries_) g->detach();
    dBodyDestroy(ownBody_);
    ownBody_ = odeBody_ = nullptr;
    membership_.setSimulation(nullptr);
}

void RigidBody::joinWeld(Internal::Weld* weld, dxBody* carrier, const AffineMatrix4x4& offset) {
    weld_ = weld;
    odeBody_ = carrier;
    weldOffset_ = offset;
    // The own body stays for later but is disabled, so that ODE does not step it beside the
    // carrier.
    dBodyDisable(ownBody_);
    // Recording the present placement keeps pushIfMoved from taking the joining itself for a move.
    syncedFrame_ = frame_->getMatrix();
    syncedCm_ = cmFrame_->getLocalMatrix();
    for (const zanCollide::GeometryRef& g : geometries_) g->attach(getSimulation(), odeBody_, weldOffset_);
}

void RigidBody::leaveWeld() {
    // Cleared first, since bodyFrameToOdeBody chooses its offset by weld_ and the geometries below
    // need the one for the own body. The own body then resumes from the frame's placement and the
    // stored velocities.
    weld_ = nullptr;
    odeBody_ = ownBody_;
    dBodyEnable(ownBody_);
    placeOdeBody(frame_->getMatrix());
    applyMotionControl();
    for (const zanCollide::GeometryRef& g : geometries_) g->attach(getSimulation(), odeBody_, bodyFrameToOdeBody());
}

void RigidBody::placeInWeld() {
    // With an offset of (1, 0, 0) and an unturned weld at (0, 2, 0), the body's frame comes to (1,
    // 2, 0).
    frame_->setMatrix(weldOffset_ * weld_->placement());
    syncedFrame_ = frame_->getMatrix();
}

void RigidBody::pushIfMoved() {
    // Comes first because it may move the centre-of-mass frame, which the comparison below then
    // catches in the same call.
    refreshMass();
    const AffineMatrix4x4& frameWorld = frame_->worldMatrix();
    bool cmMoved = false;
    if (weld_) {
        // A moved centre of mass changes the weld's mass: the welds are made
        // again before the step.
        if (frameWorld != syncedFrame_) weld_->follow(*this);
        syncedFrame_ = frame_->getMatrix();
    } else {
        cmMoved = cmFrame_->getLocalMatrix() != syncedCm_;
        if (cmMoved || frameWorld != syncedFrame_) placeOdeBody(frameWorld);
    }
    // A geometry's offset in the own ODE body is built on the inverse of the centre-of-mass
    // transform, so when the centre moves they all need a new one, moved or not.
    for (const zanCollide::GeometryRef& g : geometries_)
        if (cmMoved || g->placementChanged()) g->updatePlacement(bodyFrameToOdeBody());
}

bool RigidBody::pull(Real h) {
    // A member reads the weld's motion whatever its own control: one held
    // still reads no velocity.
    if (weld_) return pullFromWeld(h);
    // ODE has nothing new for a static body, and returning here keeps its stored velocity from
    // being overwritten with the zero that ODE was given.
    if (motionControl_ == STATIC) return true;
    const dReal* position = dBodyGetPosition(odeBody_);
    const dReal* quaternion = dBodyGetQuaternion(odeBody_);
    Vec3 v = Internal::toVec3(dBodyGetLinearVel(odeBody_));
    Vec3 w = Internal::toVec3(dBodyGetAngularVel(odeBody_));
    // Tested before anything is stored, so that on failure syncedFrame_ still holds the placement
    // from before the step.
    if (!Internal::toVec3(position).isFinite() || !Internal::toQuat(quaternion).isFinite() || !isSpeed(v) ||
        !isSpeed(w)) {
        reportDivergence(Internal::toVec3(position), v, w);
        return false;
    }
    AffineMatrix4x4 cmWorld = Internal::fromOde(position, dBodyGetRotation(odeBody_));
    const AffineMatrix4x4& cmLocal = cmFrame_->getLocalMatrix();
    // The reverse of placeOdeBody: an ODE body at (6, 0, 0) with the centre at (1, 0, 0) puts an
    // unturned frame at (5, 0, 0). With an identity centre-of-mass frame the two coincide and no
    // product is needed.
    frame_->setRigidMatrix(cmLocal == AffineMatrix4x4() ? cmWorld : cmInverse() * cmWorld);
    syncedFrame_ = frame_->worldMatrix();
    takeVelocities(v, w, h);
    return true;
}

bool RigidBody::pullFromWeld(Real h) {
    if (weld_->diverged()) {
        // The velocities logged here are the last ones taken, not those of the diverged weld.
        reportDivergence(getCmPosition(), velocity_, angularVelocity_);
        return false;
    }
    // The frame moves first, because velocityAt below needs the centre of mass at its new
    // position.
    placeInWeld();
    takeVelocities(weld_->velocityAt(getCmPosition()), weld_->angularVelocity(), h);
    return true;
}

// The inverse of the centre-of-mass frame's local transform, made again
// only when that changed (bit for bit).
const AffineMatrix4x4& RigidBody::cmInverse() {
    const AffineMatrix4x4& cmLocal = cmFrame_->getLocalMatrix();
    // A bitwise test may see a difference between 0 and -0, which costs one needless inversion and
    // no accuracy.
    if (std::memcmp(&cmLocal, &cmInverseOf_, sizeof cmLocal) != 0) {
        cmInverseOf_ = cmLocal;
        cmInverse_ = cmLocal.inverse();
    }
    return cmInverse_;
}

// The accelerations must be worked out before the old velocities are overwritten. Going from 2 to
// 3 in a step of 0.5 gives 2; h must not be zero.
void RigidBody::takeVelocities(const Vec3& velocity, const Vec3& angularVelocity, Real h) {
    acceleration_ = (velocity - velocity_) / h;
    angularAcceleration_ = (angularVelocity - angularVelocity_) / h;
    velocity_ = velocity;
    angularVelocity_ = angularVelocity;
}

// Here the arguments are the older velocities and the members the newer, the other way round from
// takeVelocities, whose result for the last part alone this replaces.
void RigidBody::accelerateFrom(const Vec3& velocity, const Vec3& angularVelocity, Real h) {
    acceleration_ = (velocity_ - velocity) / h;
    angularAcceleration_ = (angularVelocity_ - angularVelocity) / h;
}

void RigidBody::reportDivergence(const Vec3& position, const Vec3& velocity, const Vec3& angularVelocity) {
    // The first time at error level; a body that keeps diverging would
    // otherwise fill the log at every step.
    if (!diverged_) {
        SPDLOG_ERROR("Rigid body {} diverged (position ({}, {}, {}), velocity ({}, {}, {}), angular velocity ({}, {}, "
                     "{})) and is put back where it was before the step, at rest",
                     getName().str(), position[0], position[1], position[2], velocity[0], velocity[1], velocity[2],
                     angularVelocity[0], angularVelocity[1], angularVelocity[2]);
    } else {
        SPDLOG_DEBUG("Rigid body {} diverged again and is put back at rest", getName().str());
    }
    diverged_ = true;
    velocity_ = Vec3();
    angularVelocity_ = Vec3();
    acceleration_ = Vec3();
    angularAcceleration_ = Vec3();
    // A weld puts itself back.
    if (weld_) return;
    // Restores the ODE body to the last agreed placement; pull has not touched the frame, so the
    // two match again.
    placeOdeBody(syncedFrame_);
    dBodySetLinearVel(odeBody_, 0, 0, 0);
    dBodySetAngularVel(odeBody_, 0, 0, 0);
    // Clears what has been accumulated, so that no force or torque from before carries over to the
    // body now at rest.
    dBodySetForce(odeBody_, 0, 0, 0);
    dBodySetTorque(odeBody_, 0, 0, 0);
}

} // namespace zan
