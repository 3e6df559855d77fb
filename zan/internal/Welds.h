#pragma once
// Which bodies of a simulation move as one rigid body (Weld), made again
// before each step from what holds them together at that moment:
//   - an edge of a merged body in the simulation;
//   - an enabled lock joint (not one with slack) whose rows all keep the
//     engine's stiff defaults: a compliance of at most the default one (a
//     rigid one included), the default damping and an unbounded force
//     range. A lock the user made elastic stays an ODE joint.
// A rigid lock to the world holds its body's weld still. A body that is
// not dynamic drives the weld it is in, so a weld takes at most one such
// body, or the world: what would join two of them stays an ODE joint
// between them, as does everything that holds a weld to other bodies.
// A weld is kept while its members, their drive and their mass properties
// stay as they were; otherwise it is dissolved and made anew, from where
// its members are and how they move.

#include "zan/Vector.h"
#include "zan/ref_ptr.h"

#include <memory>
#include <unordered_map>
#include <vector>

struct dxWorld;

namespace zan {
class Constraint;
class MergedBody;
class RigidBody;
} // namespace zan

namespace zan::Internal {

class Weld;

class Welds {
public:
    explicit Welds(dxWorld* world);
    ~Welds();

    void update(const Vector<ref_ptr<RigidBody>>& bodies, const Vector<ref_ptr<Constraint>>& constraints,
                const Vector<ref_ptr<MergedBody>>& mergedBodies);
    // After ODE's step, before the members read their state.
    void settle();

private:
    // The bodies of the step, joined as the edges allow.
    struct Groups {
        std::vector<RigidBody*> bodies;
        std::unordered_map<const RigidBody*, int> index;
        std::vector<int> parent;
        // Per root: the body that drives the group, World, or None.
        std::vector<int> driver;
    };
    static constexpr int None = -1;
    static constexpr int World = -2;

    static int root(Groups& groups, int body);
    static void join(Groups& groups, const RigidBody* a, const RigidBody* b);
    static void holdToWorld(Groups& groups, const RigidBody* body);
    // The weld of the group's members as it stands, or a new one.
    Weld* keepOrMake(const std::vector<int>& members, int driver, const Groups& groups);

    dxWorld* world_;
    std::vector<std::unique_ptr<Weld>> welds_;
};

} // namespace zan::Internal
