#include "internal/SolverIslands.h"

#include "internal/Ode.h"
#include "zan/Constraint.h"
#include "zan/RigidBody.h"

#include <algorithm>

namespace zan::Internal {

namespace {

// The rows an ODE joint adds to its island's system, near enough to judge
// the direct solver's cost.
int rowsOf(dJointID joint) {
    switch (dJointGetType(joint)) {
    case dJointTypeContact: return 3;
    case dJointTypeAMotor: return dJointGetAMotorNumAxes(joint);
    case dJointTypeLMotor: return dJointGetLMotorNumAxes(joint);
    case dJointTypeBall: return 3;
    case dJointTypePiston: return 4;
    case dJointTypeHinge:
    case dJointTypeSlider: return 5;
    default: return 6;
    }
}

} // namespace

void SolverIslands::build(const Vector<ref_ptr<RigidBody>>& bodies, const Vector<ref_ptr<Constraint>>& constraints) {
    bodies_.clear();
    index_.clear();
    for (const auto& b : bodies) {
        // Welded bodies share one ODE body.
        if (!b->getOdeBody() || index_.count(b->getOdeBody())) continue;
        index_.emplace(b->getOdeBody(), int(bodies_.size()));
        bodies_.push_back(b->getOdeBody());
    }
    parent_.resize(bodies_.size());
    for (std::size_t i = 0; i < parent_.size(); ++i) parent_[i] = int(i);
    islands_.assign(bodies_.size(), Island());
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
        if (dBodyIsKinematic(bodies_[i])) continue;
        dMass mass;
        dBodyGetMass(bodies_[i], &mass);
        islands_[i].lightest = islands_[i].heaviest = mass.mass;
    }
    for (std::size_t i = 0; i < bodies_.size(); ++i) countJoints(int(i));
    for (const auto& c : constraints) noteRequest(*c);
    solvers_.resize(bodies_.size());
    used_[0] = used_[1] = false;
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
        solvers_[i] = decide(islands_[root(int(i))]);
        used_[solvers_[i]] = true;
    }
}

int SolverIslands::root(int body) {
    while (parent_[body] != body) {
        parent_[body] = parent_[parent_[body]];
        body = parent_[body];
    }
    return body;
}

void SolverIslands::join(int a, int b) {
    a = root(a);
    b = root(b);
    if (a == b) return;
    parent_[b] = a;
    islands_[a].rows += islands_[b].rows;
    if (islands_[b].heaviest > 0) {
        islands_[a].lightest = islands_[a].heaviest > 0 ? std::min(islands_[a].lightest, islands_[b].lightest)
                                                         : islands_[b].lightest;
        islands_[a].heaviest = std::max(islands_[a].heaviest, islands_[b].heaviest);
    }
    islands_[a].automatic |= islands_[b].automatic;
    islands_[a].direct |= islands_[b].direct;
    islands_[a].iterative |= islands_[b].iterative;
}

// Joins the body with the bodies its enabled joints reach and counts each
// joint's rows once, from its first body (or its only one).
void SolverIslands::countJoints(int body) {
    dBodyID b = bodies_[body];
    for (int j = 0, n = dBodyGetNumJoints(b); j < n; ++j) {
        dJointID joint = dBodyGetJoint(b, j);
        if (!dJointIsEnabled(joint)) continue;
        dBodyID first = dJointGetBody(joint, 0);
        dBodyID other = first == b ? dJointGetBody(joint, 1) : first;
        if (first == b || !first) islands_[root(body)].rows += rowsOf(joint);
        if (!other) continue;
        auto found = index_.find(other);
        if (found != index_.end()) join(body, found->second);
    }
}

void SolverIslands::noteRequest(const Constraint& constraint) {
    if (!constraint.isEnabled()) return;
    for (std::size_t side = 0; side < 2; ++side) {
        RigidBody* body = constraint.getBodyAt(side);
        auto found = body ? index_.find(body->getOdeBody()) : index_.end();
        if (found == index_.end()) continue;
        Island& island = islands_[root(found->second)];
        switch (constraint.getSolveType()) {
        case Constraint::DIRECT:
        case Constraint::DIRECT_AND_ITERATIVE: island.direct = true; break;
        case Constraint::ITERATIVE: island.iterative = true; break;
        default: island.automatic = true; break;
        }
        return;
    }
}

SolverIslands::Solver SolverIslands::decide(const Island& island) const {
    if (island.direct) return DynamicsSystem::DIRECT_SOLVER;
    if (island.iterative) return DynamicsSystem::ITERATIVE_SOLVER;
    const bool evenMasses = island.heaviest <= island.lightest * AUTOMATIC_DIRECT_MASS_RATIO;
    return island.automatic && island.rows <= AUTOMATIC_DIRECT_ROWS && evenMasses ? DynamicsSystem::DIRECT_SOLVER
                                                                                  : DynamicsSystem::ITERATIVE_SOLVER;
}

SolverIslands::Solver SolverIslands::solverOf(const RigidBody& body) const {
    auto found = index_.find(body.getOdeBody());
    return found == index_.end() ? DynamicsSystem::ITERATIVE_SOLVER : solvers_[found->second];
}

void SolverIslands::enableOnly(Solver solver) const {
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
        if (solvers_[i] == solver)
            dBodyEnable(bodies_[i]);
        else
            dBodyDisable(bodies_[i]);
    }
}

void SolverIslands::enableAll() const {
    for (dxBody* b : bodies_) dBodyEnable(b);
}

} // namespace zan::Internal
