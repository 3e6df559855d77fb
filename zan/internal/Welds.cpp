/*
 * Sorts the bodies into groups that move together and keeps one weld per group that needs it.
 * update() starts with each body alone in a union-find forest, joins groups along merged-body
 * edges and then rigid locks, and reuses or makes the welds. A group's driver is stored at its
 * root, so it is looked up through root() and carried over when groups join. settle() then acts on
 * the same welds after the step.
 */
#include "internal/Welds.h"

#include "internal/UnionFind.h"
#include "internal/Weld.h"
#include "zan/LockJoint.h"
#include "zan/MergedBody.h"
#include "zan/RigidBody.h"
#include "zan/SlackLockJoint.h"

#include <algorithm>

namespace zan::Internal {

namespace {

// An enabled, weldable lock joint whose rows keep the engine's stiff
// defaults.
bool isRigidLock(const Constraint& constraint) {
    if (!constraint.isLockJoint()) return false;
    const auto* lock = static_cast<const LockJoint*>(&constraint);
    if (!lock || !lock->getWeldable() || dynamic_cast<const SlackLockJoint*>(&constraint) || !constraint.isEnabled())
        return false;
    for (std::size_t row = 0; row < constraint.getNumRows(); ++row) {
        const Real compliance = constraint.getCompliance(row);
        // Written as a negated range test so that a NaN compliance is refused as well.
        if (!(compliance >= 0 && compliance <= DynamicsSystem::DEFAULT_COMPLIANCE) ||
            constraint.getDamping(row) != DynamicsSystem::DEFAULT_RELAXATION_TIME ||
            constraint.getForceRange(row) != RangeReal())
            return false;
    }
    return true;
}

} // namespace

Welds::Welds(dxWorld* world) : world_(world) {}

Welds::~Welds() = default;

int Welds::root(Groups& groups, int body) {
    return rootOf(groups.parent, body);
}

void Welds::join(Groups& groups, const RigidBody* a, const RigidBody* b) {
    auto foundA = groups.index.find(a);
    auto foundB = groups.index.find(b);
    if (foundA == groups.index.end() || foundB == groups.index.end()) return;
    int ra = root(groups, foundA->second);
    int rb = root(groups, foundB->second);
    // Two driven groups stay apart, so the earlier join wins: with A and C driven and B free, A-B
    // then B-C leaves C outside.
    if (ra == rb || (groups.driver[ra] != None && groups.driver[rb] != None)) return;
    groups.parent[rb] = ra;
    if (groups.driver[ra] == None) groups.driver[ra] = groups.driver[rb];
}

void Welds::holdToWorld(Groups& groups, const RigidBody* body) {
    auto found = groups.index.find(body);
    if (found == groups.index.end()) return;
    int r = root(groups, found->second);
    if (groups.driver[r] == None) groups.driver[r] = World;
}

void Welds::update(const Vector<ref_ptr<RigidBody>>& bodies, const Vector<ref_ptr<Constraint>>& constraints,
                   const Vector<ref_ptr<MergedBody>>& mergedBodies) {
    // Most scenes weld nothing: they pay for one look at their joints.
    const bool anyMerged = std::any_of(mergedBodies.begin(), mergedBodies.end(),
                                       [](const auto& merged) { return !merged->getEdgeInteractions().empty(); });
    // Existing welds force the full pass, which dissolves them once their last lock or edge is
    // gone.
    if (welds_.empty() && !anyMerged &&
        std::none_of(constraints.begin(), constraints.end(), [](const auto& c) { return isRigidLock(*c); }))
        return;
    Groups groups;
    for (const auto& body : bodies) {
        const int i = int(groups.bodies.size());
        groups.index.emplace(body.get(), i);
        groups.bodies.push_back(body.get());
        groups.parent.push_back(i);
        groups.driver.push_back(body->getMotionControl() == RigidBody::DYNAMICS ? None : i);
    }
    // Edges come before locks, so where both would bring a driver into a group, the edge decides.
    for (const auto& merged : mergedBodies)
        for (const auto& edge : merged->getEdgeInteractions())
            join(groups, edge->getRigidBody1(), edge->getRigidBody2());
    for (const auto& constraint : constraints) {
        if (!isRigidLock(*constraint)) continue;
        RigidBody* first = constraint->getBodyAt(0);
        RigidBody* second = constraint->getBodyAt(1);
        if (first && second)
            join(groups, first, second);
        else if (first || second)
            holdToWorld(groups, first ? first : second);
    }
    std::vector<std::vector<int>> members(groups.bodies.size());
    // Ascending indices keep members in the simulation's order, which Weld::holds() compares;
    // joining 1 and 3 of five bodies gives members[1] = {1, 3}.
    for (int i = 0; i < int(groups.bodies.size()); ++i) members[root(groups, i)].push_back(i);
    std::vector<const Weld*> kept;
    for (int r = 0; r < int(members.size()); ++r) {
        // A lone body needs a weld only to be held by the world; a lone kinematic one is its own
        // driver and gets none.
        if (members[r].size() > 1 || (members[r].size() == 1 && groups.driver[r] == World))
            kept.push_back(keepOrMake(members[r], groups.driver[r], groups));
    }
    for (const auto& weld : welds_)
        if (std::find(kept.begin(), kept.end(), weld.get()) == kept.end()) weld->dissolve();
    welds_.erase(std::remove_if(welds_.begin(), welds_.end(), [](const auto& weld) { return weld->isDissolved(); }),
                 welds_.end());
}

Weld* Welds::keepOrMake(const std::vector<int>& members, int driver, const Groups& groups) {
    Weld::Makeup makeup;
    for (int i : members) makeup.members.push_back(groups.bodies[i]);
    makeup.driver = driver >= 0 ? groups.bodies[driver] : nullptr;
    makeup.heldByWorld = driver == World;
    // One member is enough to ask: a weld that holds this makeup is the weld of each of its
    // members.
    Weld* current = makeup.members.front()->getWeld();
    if (current && current->holds(makeup)) return current;
    // Members may come from several old welds, and these must let go before the new one takes
    // them; bodies outside this group are released too.
    for (RigidBody* member : makeup.members)
        if (Weld* old = member->getWeld()) old->dissolve();
    welds_.push_back(std::make_unique<Weld>(world_, makeup));
    return welds_.back().get();
}

void Welds::settle() {
    // A dissolved weld has no ODE body to read.
    for (const auto& weld : welds_)
        if (!weld->isDissolved()) weld->settle();
}

} // namespace zan::Internal
