/*
 * Moves a group of rigid bodies as a single ODE body. Construction takes each member's share, sums
 * the dynamic ones in the leader's axes, places the body at their common centre and gives each
 * member its offset from it. Matrices act on row vectors, so a member's frame is its offset times
 * the placement. The placement mirrors the body's pose between steps; after a step, settle() takes
 * the new pose into it or puts the body back to it.
 */
#include "internal/Weld.h"

#include "internal/MassTools.h"
#include "zan/RigidBody.h"

#include <spdlog/spdlog.h>

#include <algorithm>

namespace zan::Internal {

namespace {

Matrix3x3 tensorOf(const dMass& mass) {
    const dReal* I = mass.I;
    return {I[0], I[1], I[2], I[4], I[5], I[6], I[8], I[9], I[10]};
}

// A tensor given in the axes of `axes` (a rotation's rows), in world axes.
Matrix3x3 inWorld(const Matrix3x3& tensor, const Matrix3x3& axes) {
    // With row vectors, the transpose takes a world vector into the local axes and the last factor
    // brings the result back.
    return axes.transpose() * tensor * axes;
}

// Exact comparison with no tolerance: the slightest change makes the weld be made anew, and a NaN
// never equals itself.
bool sameMass(const dMass& a, const dMass& b) {
    if (a.mass != b.mass) return false;
    for (int i = 0; i < 3; ++i)
        if (a.c[i] != b.c[i]) return false;
    for (int i = 0; i < 12; ++i)
        if (a.I[i] != b.I[i]) return false;
    return true;
}

} // namespace

bool Weld::Share::operator==(const Share& other) const {
    return dynamic == other.dynamic && cmLocal == other.cmLocal && sameMass(mass, other.mass);
}

Weld::Share Weld::shareOf(const RigidBody& member) {
    Share share;
    dBodyGetMass(member.ownBody_, &share.mass);
    share.cmLocal = member.cmFrame_->getLocalMatrix();
    share.dynamic = member.motionControl_ == RigidBody::DYNAMICS;
    return share;
}

Weld::Weld(dxWorld* world, const Makeup& makeup) : makeup_(makeup) {
    // leader() and combinedMass() read the shares, so these come first; at least one member is
    // needed, since leader() takes an element.
    for (const RigidBody* member : makeup_.members) shares_.push_back(shareOf(*member));
    const AffineMatrix4x4 axes = leader()->cmFrame_->getMatrix();
    dMass mass = combinedMass(axes);
    const bool dynamic = !makeup_.driver && !makeup_.heldByWorld;
    // Masses 3 at the leader's centre and 1 four units along its x give mass.c = (1, 0, 0), so the
    // body sits one unit along that axis.
    placement_ = dynamic ? AffineMatrix4x4::translate(toVec3(mass.c)) * axes : axes;
    body_ = dBodyCreate(world);
    dBodySetFiniteRotationMode(body_, 1);
    place();
    if (dynamic) {
        // ODE wants a body's centre of mass at its origin; the shift comes after the placement has
        // used mass.c.
        dMassTranslate(&mass, -mass.c[0], -mass.c[1], -mass.c[2]);
        if (dMassCheck(&mass)) {
            dBodySetMass(body_, &mass);
            setMomentum(mass);
        } else {
            SPDLOG_ERROR("The bodies welded with {} have a combined mass {} that the dynamics cannot take; they "
                         "move with ODE's default mass",
                         leader()->getName().str(), mass.mass);
        }
    } else {
        dBodySetKinematic(body_);
        driveByDriver();
    }
    for (RigidBody* member : makeup_.members) {
        const AffineMatrix4x4 offset = member->frame_->getMatrix() * placement_.inverse();
        member->joinWeld(this, body_, offset);
    }
}

Weld::~Weld() {
    dissolve();
}

bool Weld::holds(const Makeup& makeup) const {
    if (isDissolved() || makeup.members != makeup_.members || makeup.driver != makeup_.driver ||
        makeup.heldByWorld != makeup_.heldByWorld)
        return false;
    for (std::size_t i = 0; i < shares_.size(); ++i)
        if (!(shareOf(*makeup_.members[i]) == shares_[i])) return false;
    return true;
}

void Weld::dissolve() {
    if (isDissolved()) return;
    std::vector<RigidBody*> members;
    // Emptied first, while body_ lives until each member has left, so velocityAt() still answers
    // during leaveWeld().
    members.swap(makeup_.members);
    for (RigidBody* member : members) member->leaveWeld();
    dBodyDestroy(body_);
    body_ = nullptr;
}

// The driver, whose motion the weld takes; else the heaviest member, the
// first of equals, so that a body with frames welded onto it keeps its own
// axes.
RigidBody* Weld::leader() const {
    if (makeup_.driver) return makeup_.driver;
    std::size_t heaviest = 0;
    for (std::size_t i = 1; i < shares_.size(); ++i)
        if (shares_[i].mass.mass > shares_[heaviest].mass.mass) heaviest = i;
    return makeup_.members[heaviest];
}

dMass Weld::combinedMass(const AffineMatrix4x4& axes) {
    const AffineMatrix4x4 toAxes = axes.inverse();
    dMass total;
    dMassSetZero(&total);
    for (std::size_t i = 0; i < shares_.size(); ++i) {
        if (!shares_[i].dynamic) continue;
        addPlacedMass(total, shares_[i].mass, makeup_.members[i]->cmFrame_->getMatrix() * toAxes);
    }
    return total;
}

// The members' linear and angular momentum, about the weld's centre of mass.
void Weld::setMomentum(const dMass& mass) {
    const Vec3 centre = placement_.getTranslate();
    Vec3 momentum;
    Vec3 angularMomentum;
    for (std::size_t i = 0; i < shares_.size(); ++i) {
        const RigidBody& member = *makeup_.members[i];
        const AffineMatrix4x4 cm = member.cmFrame_->getMatrix();
        const Real m = shares_[i].mass.mass;
        momentum += member.velocity_ * m;
        // Spin plus orbital part: two point masses of 2 at x = ±1 moving at ±3 along y give 2·1·3
        // twice, 12; over their inertia of 4 that is a spin of 3, and each keeps its speed.
        angularMomentum += member.angularVelocity_ * inWorld(tensorOf(shares_[i].mass), cm.get3x3()) +
                           ((cm.getTranslate() - centre) ^ member.velocity_) * m;
    }
    const Matrix3x3 inertia = inWorld(tensorOf(mass), placement_.get3x3());
    setBodyVelocities(momentum / mass.mass, angularMomentum * inertia.inverse());
}

void Weld::driveByDriver() {
    const RigidBody* driver = makeup_.driver;
    if (!driver || driver->motionControl_ != RigidBody::KINEMATICS) {
        setBodyVelocities(Vec3(), Vec3());
        return;
    }
    moveAs(*driver);
}

void Weld::moveAs(const RigidBody& member) {
    const Vec3 w = member.angularVelocity_;
    // Carries the velocity from the member's centre to the weld's: a spin of 2 about z with the
    // weld's centre 3 further along x adds 6 along y.
    setBodyVelocities(member.velocity_ + (w ^ (placement_.getTranslate() - member.getCmPosition())), w);
}

void Weld::place() {
    const Vec3 p = placement_.getTranslate();
    dBodySetPosition(body_, p[0], p[1], p[2]);
    dMatrix3 rotation;
    toOde(placement_, rotation);
    dBodySetRotation(body_, rotation);
}

void Weld::setBodyVelocities(const Vec3& velocity, const Vec3& angularVelocity) {
    dBodySetLinearVel(body_, velocity[0], velocity[1], velocity[2]);
    dBodySetAngularVel(body_, angularVelocity[0], angularVelocity[1], angularVelocity[2]);
}

void Weld::follow(const RigidBody& moved) {
    // The offset was frame times inverse placement, solved here for the placement; the moved
    // member is skipped below because its frame is the source.
    placement_ = moved.weldOffset_.inverse() * moved.frame_->getMatrix();
    place();
    for (RigidBody* member : makeup_.members)
        if (member != &moved) member->placeInWeld();
}

void Weld::velocitySet(const RigidBody& member) {
    if (makeup_.driver || makeup_.heldByWorld) {
        if (&member == makeup_.driver) driveByDriver();
        return;
    }
    moveAs(member);
}

Vec3 Weld::angularVelocity() const {
    return toVec3(dBodyGetAngularVel(body_));
}

Vec3 Weld::velocityAt(const Vec3& worldPoint) const {
    // Uses placement_ as the body's centre, so after a step settle() must have run.
    return toVec3(dBodyGetLinearVel(body_)) + (angularVelocity() ^ (worldPoint - placement_.getTranslate()));
}

void Weld::settle() {
    diverged_ = false;
    const dReal* position = dBodyGetPosition(body_);
    bool sound = toVec3(position).isFinite() && toQuat(dBodyGetQuaternion(body_)).isFinite() &&
                 isSpeed(angularVelocity());
    const AffineMatrix4x4 now = fromOde(position, dBodyGetRotation(body_));
    for (std::size_t i = 0; sound && i < makeup_.members.size(); ++i) {
        const RigidBody& member = *makeup_.members[i];
        // From the member's centre frame through its offset to the new pose. Each centre is tested
        // because distance adds speed: a spin of 10 moves a centre 5 away at 50.
        const Vec3 cm = (member.cmFrame_->getLocalMatrix() * member.weldOffset_ * now).getTranslate();
        sound = isSpeed(toVec3(dBodyGetLinearVel(body_)) + (angularVelocity() ^ (cm - toVec3(position))));
    }
    if (!sound) {
        diverged_ = true;
        // placement_ still holds the pose before the step, as it is assigned only once the new
        // state has passed.
        place();
        setBodyVelocities(Vec3(), Vec3());
        dBodySetForce(body_, 0, 0, 0);
        dBodySetTorque(body_, 0, 0, 0);
        return;
    }
    placement_ = now;
}

} // namespace zan::Internal
