#pragma once
// Rigid bodies that move as one: each edge interaction ties two bodies
// together, with an ODE fixed joint while both are in a simulation. Merged
// bodies do not collide with each other. A merged body is in one simulation
// at a time, and adding or removing an edge takes its locks (see
// zanSDK::ChangeGuard), so that it may run while another thread steps.

#include "zan/Object.h"
#include "zan/OdeFwd.h"
#include "zan/RigidBody.h"
#include "zan/Vector.h"
#include "zan/observer_ptr.h"
#include "zan/ref_ptr.h"
#include "zanSDK/SimulationMembership.h"

namespace zanSDK {
class Simulation;
}

namespace zan {

class MergedBody : public Object {
public:
    class EdgeInteraction : public Referenced {
    public:
        RigidBody* getRigidBody1() const { return bodies_[0].get(); }
        RigidBody* getRigidBody2() const { return bodies_[1].get(); }

    protected:
        EdgeInteraction(RigidBody* body1, RigidBody* body2);
        ~EdgeInteraction() override;

    private:
        RigidBodyRef bodies_[2];
    };

    // Ties two bodies together and does nothing more.
    class EmptyEdgeInteraction : public EdgeInteraction {
    public:
        EmptyEdgeInteraction(RigidBody* body1, RigidBody* body2);

    protected:
        ~EmptyEdgeInteraction() override;
    };

    MergedBody();

    // False for null or an edge added already.
    bool add(EdgeInteraction* edge);
    bool remove(EdgeInteraction* edge);
    const Vector<ref_ptr<EdgeInteraction>>& getEdgeInteractions() const { return edges_; }
    // Every body of the edges, once each, in the order the edges name them.
    RigidBodyRefVector getRigidBodies() const;

    zanSDK::Simulation* getSimulation() const { return membership_.simulation(); }

    // Engine use, from the simulation.
    const zanSDK::SimulationMembership& getMembership() const { return membership_; }
    void attach(zanSDK::Simulation* simulation);
    void detach();
    void prepareStep();

protected:
    ~MergedBody() override;

private:
    struct Tie {
        dxJoint* joint = nullptr;
    };

    void release(Tie& tie);

    Vector<ref_ptr<EdgeInteraction>> edges_;
    Vector<Tie> ties_;
    zanSDK::SimulationMembership membership_;
};

using MergedBodyRef = ref_ptr<MergedBody>;

} // namespace zan
