/*
 * Keeps a list of edges and, beside it, a list of ties holding the ODE joint of each edge. Adding
 * an edge creates no joint: prepareStep makes, keeps or destroys joints to suit the bodies'
 * present state. Joints are destroyed through release, which remove, detach and prepareStep share.
 */
#include "zan/MergedBody.h"

#include "internal/Ode.h"
#include "zan/RefLists.h"
#include "zanSDK/ChangeGuard.h"
#include "zanSDK/Simulation.h"

#include <algorithm>

namespace zan {

MergedBody::EdgeInteraction::EdgeInteraction(RigidBody* body1, RigidBody* body2) : bodies_{body1, body2} {}

MergedBody::EdgeInteraction::~EdgeInteraction() = default;

MergedBody::EmptyEdgeInteraction::EmptyEdgeInteraction(RigidBody* body1, RigidBody* body2)
    : EdgeInteraction(body1, body2) {}

MergedBody::EmptyEdgeInteraction::~EmptyEdgeInteraction() = default;

MergedBody::MergedBody() = default;

MergedBody::~MergedBody() {
    detach();
}

bool MergedBody::add(EdgeInteraction* edge) {
    const zanSDK::ChangeGuard held(membership_);
    if (!Internal::append(edges_, edge)) return false;
    // ties_ must stay as long as edges_ and in the same order, as both are read by one index.
    ties_.emplace_back();
    return true;
}

bool MergedBody::remove(EdgeInteraction* edge) {
    const zanSDK::ChangeGuard held(membership_);
    auto it = std::find(edges_.begin(), edges_.end(), edge);
    if (it == edges_.end()) return false;
    std::size_t index = std::size_t(it - edges_.begin());
    // A Tie does not destroy its joint when erased, so the joint has to go first.
    release(ties_[index]);
    ties_.erase(ties_.begin() + long(index));
    edges_.erase(it);
    return true;
}

RigidBodyRefVector MergedBody::getRigidBodies() const {
    RigidBodyRefVector bodies;
    for (const auto& edge : edges_) {
        for (RigidBody* b : {edge->getRigidBody1(), edge->getRigidBody2()})
            if (b && !Internal::contains(bodies, b)) bodies.push_back(b);
    }
    return bodies;
}

void MergedBody::attach(zanSDK::Simulation* simulation) {
    // Joints made in the former simulation's world must not outlive the move to another.
    detach();
    membership_.setSimulation(simulation);
}

void MergedBody::detach() {
    for (Tie& tie : ties_) release(tie);
    membership_.setSimulation(nullptr);
}

void MergedBody::release(Tie& tie) {
    if (tie.joint) dJointDestroy(tie.joint);
    // Clears the pointer, so a second release does nothing.
    tie = Tie();
}

void MergedBody::prepareStep() {
    zanSDK::Simulation* simulation = getSimulation();
    for (std::size_t i = 0; i < edges_.size(); ++i) {
        RigidBody* a = edges_[i]->getRigidBody1();
        RigidBody* b = edges_[i]->getRigidBody2();
        // Both bodies must exist and be in this merged body's own simulation before a joint can
        // tie them.
        bool ready = a && b && a->getSimulation() == simulation && b->getSimulation() == simulation &&
                     !Internal::holdsNothing(a->getOdeBody(), b->getOdeBody());
        Tie& tie = ties_[i];
        if (!ready) {
            release(tie);
            continue;
        }
        // A joint already in place is kept: making it anew would take any drift since then as the
        // pose to hold.
        if (Internal::attachedTo(tie.joint, a->getOdeBody(), b->getOdeBody())) continue;
        release(tie);
        tie.joint = dJointCreateFixed(simulation->getDynamicsSystem()->getWorld(), nullptr);
        dJointAttach(tie.joint, a->getOdeBody(), b->getOdeBody());
        // Records the bodies' present relative pose as the one to hold, so it must follow
        // dJointAttach.
        dJointSetFixed(tie.joint);
    }
}

} // namespace zan
