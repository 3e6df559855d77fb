#include "internal/SolverIslands.h"

#include "internal/ContactJoints.h"
#include "internal/ContactRows.h"
#include "internal/Ode.h"
#include "internal/UnionFind.h"
#include "zan/Constraint.h"
#include "zan/RigidBody.h"

#include <algorithm>
#include <cstdint>

namespace zan::Internal {

namespace {

// The rows an ODE joint adds to its island's system, near enough to judge
// the direct solver's cost.
int rowsOf(dJointID joint) {
    switch (dJointGetType(joint)) {
    case dJointTypeContact: {
        const int rows = contactRowsOf(joint);
        return rows > 0 ? rows : 3;
    }
    case dJointTypeAMotor: return dJointGetAMotorNumAxes(joint);
    case dJointTypeLMotor: return dJointGetLMotorNumAxes(joint);
    case dJointTypeBall: return 3;
    case dJointTypePiston: return 4;
    case dJointTypeHinge:
    case dJointTypeSlider: return 5;
    default: return 6;
    }
}

// Faster or turning faster than a stack that stands: above the centimetres
// a second at which the iterative solver leaves a stack jittering, so that
// such a stack is taken by the direct solver and held.
bool moves(dBodyID body) {
    const dReal* v = dBodyGetLinearVel(body);
    const dReal* w = dBodyGetAngularVel(body);
    const Real speed2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    const Real spin2 = w[0] * w[0] + w[1] * w[1] + w[2] * w[2];
    return speed2 > SolverIslands::STILL_SPEED * SolverIslands::STILL_SPEED ||
           spin2 > SolverIslands::STILL_SPIN * SolverIslands::STILL_SPIN;
}

} // namespace

void SolverIslands::build(const Vector<ref_ptr<RigidBody>>& bodies, const Vector<ref_ptr<Constraint>>& constraints,
                          const ContactJoints* contacts) {
    bodies_.clear();
    dynamic_.clear();
    moving_.clear();
    disabledJoints_.clear();
    std::size_t slots = 16;
    while (slots < 2 * bodies.size()) slots *= 2;
    slots_.assign(slots, {nullptr, -1});
    for (const auto& b : bodies)
        if (dxBody* ode = b->getOdeBody()) add(ode);
    parent_.resize(bodies_.size());
    for (std::size_t i = 0; i < parent_.size(); ++i) parent_[i] = int(i);
    islands_.assign(bodies_.size(), Island());
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
        if (!dynamic_[i]) {
            if (!standsStill(bodies_[i])) moving_.take(bodies_[i]);
            continue;
        }
        dMass mass;
        dBodyGetMass(bodies_[i], &mass);
        islands_[i].lightest = islands_[i].heaviest = mass.mass;
        islands_[i].moving = moves(bodies_[i]);
    }
    if (contacts) countContacts(*contacts);
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
        if (!dynamic_[i]) continue;
        // A body whose joints are all contacts of the list is done.
        const int joints = dBodyGetNumJoints(bodies_[i]);
        if (!contacts || joints > contactsOf_[i]) countJoints(int(i), joints, contacts);
    }
    for (const auto& c : constraints) noteRequest(*c);
    solvers_.resize(bodies_.size());
    used_[0] = used_[1] = false;
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
        if (!dynamic_[i]) {
            solvers_[i] = DynamicsSystem::ITERATIVE_SOLVER;
            continue;
        }
        solvers_[i] = decide(islands_[root(int(i))]);
        used_[solvers_[i]] = true;
    }
    passStarted_ = false;
}

std::size_t SolverIslands::slotOf(const dxBody* body) const {
    // Fibonacci hashing: the pointer's low bits are alignment, its high
    // bits shared by every body.
    const auto bits = std::uint64_t(reinterpret_cast<std::uintptr_t>(body)) * 0x9E3779B97F4A7C15ull;
    return std::size_t(bits >> 32) & (slots_.size() - 1);
}

void SolverIslands::add(dxBody* body) {
    std::size_t slot = slotOf(body);
    for (; slots_[slot].first; slot = (slot + 1) & (slots_.size() - 1))
        if (slots_[slot].first == body) return;
    slots_[slot] = {body, int(bodies_.size())};
    bodies_.push_back(body);
    dynamic_.push_back(!dBodyIsKinematic(body));
}

int SolverIslands::indexOf(const dxBody* body) const {
    if (!body || slots_.empty()) return -1;
    for (std::size_t slot = slotOf(body);; slot = (slot + 1) & (slots_.size() - 1)) {
        if (slots_[slot].first == body) return slots_[slot].second;
        if (!slots_[slot].first) return -1;
    }
}

int SolverIslands::otherEnd(dxJoint* joint, const dxBody* body) const {
    dBodyID first = dJointGetBody(joint, 0);
    return indexOf(first == body ? dJointGetBody(joint, 1) : first);
}

int SolverIslands::root(int body) {
    return rootOf(parent_, body);
}

void SolverIslands::join(int a, int b) {
    a = root(a);
    b = root(b);
    if (a == b) return;
    parent_[b] = a;
    islands_[a].rows += islands_[b].rows;
    islands_[a].bodies += islands_[b].bodies;
    islands_[a].lightest = std::min(islands_[a].lightest, islands_[b].lightest);
    islands_[a].heaviest = std::max(islands_[a].heaviest, islands_[b].heaviest);
    islands_[a].constrained |= islands_[b].constrained;
    islands_[a].direct |= islands_[b].direct;
    islands_[a].iterative |= islands_[b].iterative;
    islands_[a].moving |= islands_[b].moving;
}

void SolverIslands::count(int body, int other, int rows) {
    islands_[root(body)].rows += rows;
    if (other >= 0 && isDynamic(other)) join(body, other);
}

// Joins the dynamic body with the dynamic bodies its enabled joints reach
// and counts each joint's rows once: from its first body when both are
// dynamic, else from the dynamic one.
void SolverIslands::countJoints(int body, int joints, const ContactJoints* skipped) {
    dBodyID b = bodies_[body];
    for (int j = 0; j < joints; ++j) {
        dJointID joint = dBodyGetJoint(b, j);
        if ((skipped && skipped->holds(joint)) || !dJointIsEnabled(joint)) continue;
        dBodyID first = dJointGetBody(joint, 0);
        const bool fromFirst = first == b;
        int other = indexOf(fromFirst ? dJointGetBody(joint, 1) : first);
        // Between two dynamic bodies: joined and counted once, from the
        // first, which is visited as well.
        if (!fromFirst && other >= 0 && isDynamic(other)) continue;
        count(body, other, rowsOf(joint));
    }
}

// As countJoints() counts them from their bodies: a contact has three rows.
// The list's joints stay enabled from the collision detection to the end of
// the step, but while a pass of one solver runs.
void SolverIslands::countContacts(const ContactJoints& contacts) {
    contactsOf_.assign(bodies_.size(), 0);
    for (const ContactJoints::Touch& touch : contacts.touches()) {
        const int first = indexOf(touch.first);
        const int second = indexOf(touch.second);
        if (first >= 0) contactsOf_[std::size_t(first)] += touch.contacts;
        if (second >= 0) contactsOf_[std::size_t(second)] += touch.contacts;
        if (first >= 0 && isDynamic(first))
            count(first, second, 3 * touch.contacts);
        else if (second >= 0 && isDynamic(second))
            count(second, first, 3 * touch.contacts);
    }
}

void SolverIslands::noteRequest(const Constraint& constraint) {
    if (!constraint.isEnabled()) return;
    for (std::size_t side = 0; side < 2; ++side) {
        RigidBody* body = constraint.getBodyAt(side);
        int found = body ? indexOf(body->getOdeBody()) : -1;
        if (found < 0 || !isDynamic(found)) continue;
        Island& island = islands_[root(found)];
        switch (constraint.getSolveType()) {
        case Constraint::DIRECT:
        case Constraint::DIRECT_AND_ITERATIVE: island.direct = true; break;
        case Constraint::ITERATIVE: island.iterative = true; break;
        default: island.constrained = true; break;
        }
        return;
    }
}

SolverIslands::Solver SolverIslands::decide(const Island& island) const {
    if (island.direct) return DynamicsSystem::DIRECT_SOLVER;
    if (island.iterative) return DynamicsSystem::ITERATIVE_SOLVER;
    const bool evenMasses = island.heaviest <= island.lightest * AUTOMATIC_DIRECT_MASS_RATIO;
    const int bound = island.constrained ? AUTOMATIC_DIRECT_JOINT_ROWS : AUTOMATIC_DIRECT_ROWS;
    const bool small = (island.rows > 0 || island.constrained) && island.rows <= bound;
    // Contacts alone hold a moving island, or a body alone: the direct
    // solver would only hold it still, which it is not or is as well
    // without.
    if (!island.constrained && (island.moving || island.bodies < 2)) return DynamicsSystem::ITERATIVE_SOLVER;
    return small && evenMasses ? DynamicsSystem::DIRECT_SOLVER : DynamicsSystem::ITERATIVE_SOLVER;
}

SolverIslands::Solver SolverIslands::solverOf(const RigidBody& body) const {
    int found = indexOf(body.getOdeBody());
    return found < 0 ? DynamicsSystem::ITERATIVE_SOLVER : solvers_[std::size_t(found)];
}

void SolverIslands::enableOnly(Solver solver) {
    restoreJoints();
    // The first pass moved them; this one starts them from the same place.
    if (passStarted_) moving_.restore();
    passStarted_ = true;
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
        if (!dynamic_[i] || solvers_[i] == solver)
            dBodyEnable(bodies_[i]);
        else
            dBodyDisable(bodies_[i]);
    }
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
        if (dynamic_[i]) continue;
        for (int j = 0, n = dBodyGetNumJoints(bodies_[i]); j < n; ++j) {
            dJointID joint = dBodyGetJoint(bodies_[i], j);
            int other = otherEnd(joint, bodies_[i]);
            if (other < 0 || !isDynamic(other) || solvers_[std::size_t(other)] == solver || !dJointIsEnabled(joint))
                continue;
            dJointDisable(joint);
            disabledJoints_.push_back(joint);
        }
    }
}

void SolverIslands::rememberStart() {
    start_.clear();
    for (std::size_t i = 0; i < bodies_.size(); ++i)
        if (!dynamic_[i] || solvers_[i] == DynamicsSystem::DIRECT_SOLVER) start_.take(bodies_[i]);
}

void SolverIslands::restoreJoints() {
    for (dxJoint* joint : disabledJoints_) dJointEnable(joint);
    disabledJoints_.clear();
}

void SolverIslands::enableAll() {
    restoreJoints();
    for (dxBody* b : bodies_) dBodyEnable(b);
}

} // namespace zan::Internal
