#pragma once
// Rigid bodies that rigid locks and merged bodies hold together (see
// Welds), integrated as one ODE body: the members' masses combined at their
// offsets, their geometries carried where they are. What holds them then
// costs the solver no rows and cannot give. Each member keeps its own frame,
// mass properties and motion control, and reads its pose and velocities
// from the weld's body at its fixed offset.
//
// A weld is dynamic, or driven: held still by the world (a rigid lock to
// it), or moved by its one kinematic or static member as that member's
// velocities say. A dynamic weld starts with the momentum of its members
// (a perfectly inelastic join), a driven one with its driver's motion. A
// member placed anew takes the weld with it; a member given a velocity
// makes the weld move so that it has that velocity (in a driven weld only
// the driver's velocities act). Dissolving gives every member its own ODE
// body back, where it is and moving as it moved.

#include "internal/Ode.h"
#include "zan/AffineMatrix4x4.h"
#include "zan/Vec3.h"

#include <vector>

namespace zan {
class RigidBody;
}

namespace zan::Internal {

class Weld {
public:
    // What a weld is made of: its members in the simulation's order, the
    // member that drives it (not dynamic) or null, and whether a rigid lock
    // holds it to the world.
    struct Makeup {
        std::vector<RigidBody*> members;
        RigidBody* driver = nullptr;
        bool heldByWorld = false;
    };

    Weld(dxWorld* world, const Makeup& makeup);
    ~Weld();
    Weld(const Weld&) = delete;
    Weld& operator=(const Weld&) = delete;

    // True while the weld holds these members, driven alike, with the mass
    // properties and centres of mass they had when it was made.
    bool holds(const Makeup& makeup) const;
    bool isDissolved() const { return body_ == nullptr; }
    void dissolve();

    // Called by a member.
    void follow(const RigidBody& moved);
    void velocitySet(const RigidBody& member);

    // After ODE's step: a weld whose state is not finite, or that moves one
    // of its members faster than MaxSpeed, has diverged and is put back
    // where it was before the step, at rest.
    void settle();
    bool diverged() const { return diverged_; }
    // The weld's body in the world, and the velocity of a point moving
    // with it.
    const AffineMatrix4x4& placement() const { return placement_; }
    Vec3 angularVelocity() const;
    Vec3 velocityAt(const Vec3& worldPoint) const;

private:
    // What a member brings: its mass properties as its own ODE body holds
    // them, and where its centre of mass is in its frame.
    struct Share {
        dMass mass;
        AffineMatrix4x4 cmLocal;
        bool dynamic;
        bool operator==(const Share& other) const;
    };

    static Share shareOf(const RigidBody& member);
    RigidBody* leader() const;
    // The dynamic members' masses about the weld's centre of mass, in the
    // axes of `axes` (the leader's centre-of-mass frame in the world); the
    // weld's placement follows from it.
    dMass combinedMass(const AffineMatrix4x4& axes);
    void setMomentum(const dMass& mass);
    void driveByDriver();
    // The weld's body moving so that the member has its set velocities.
    void moveAs(const RigidBody& member);
    void place();
    void setBodyVelocities(const Vec3& velocity, const Vec3& angularVelocity);

    Makeup makeup_;
    std::vector<Share> shares_;
    dxBody* body_ = nullptr;
    AffineMatrix4x4 placement_;
    bool diverged_ = false;
};

} // namespace zan::Internal
