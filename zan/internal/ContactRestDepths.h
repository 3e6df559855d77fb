#pragma once
// The overlap two geometries start their contact with, when no motion
// brought it about (links that overlap in a robot's zero pose, bodies placed
// inside each other), is their contact's rest depth: ODE drives a contact's
// bodies apart in proportion to its whole depth, with the contact's full
// stiffness, which throws such bodies apart, or, where joints hold them,
// pushes them against the joints until the robot springs away. Here only
// the depth beyond the rest depth counts: an overlap at rest stays at rest,
// pressing deeper meets the full stiffness, and as the bodies part the rest
// depth follows them out, never growing again. An overlap that motion made
// in the step (an impact, a body sinking under its weight) has no rest
// depth and is worked off as before; so has the overlap of a pair that the
// broad phase already put together in the step before, without contact:
// whatever way its bodies moved, sliding or turning into each other (a
// belt's flat link running onto a wheel), the step's motion made it.
//
// Almost every contact is shallower than MinimumRestDepth, which gives it no
// rest depth whatever came before, so such a pair costs a note of the broad
// phase's pair and nothing else: only pairs with a rest depth are kept from
// step to step, and the broad phase's pairs go into a table that is filled
// and emptied without allocating.

#include "internal/Ode.h"
#include "zan/Math.h"

#include <unordered_map>
#include <utility>
#include <vector>

namespace zan::Internal {

class ContactRestDepths {
public:
    // Overlaps below a millimetre are left to the contact as ever: they are
    // the depths at which resting contacts carry their load, which a pair
    // that touches again after a step apart must not lose.
    static constexpr Real MinimumRestDepth = 1e-3;

    // Notes a pair that the broad phase puts together and that may touch,
    // before it is collided.
    void near(dGeomID a, dGeomID b) { nearNow_.insert(pairOf(a, b)); }
    // Lowers the depths of the n contacts of one pair (as collided, the
    // normal from b into a), the deepest of them `deepest`, by the pair's
    // rest depth, and gives the deepest after; bodyA and bodyB carry
    // geometries a and b (null for the world); h is the step.
    Real apply(dGeomID a, dGeomID b, dContact* contacts, int n, Real deepest, dBodyID bodyA, dBodyID bodyB, Real h);
    // Pairs that made no contact in the step that ends are forgotten, and
    // so are those that the broad phase no longer puts together.
    void endStep();

private:
    // A pair in either order, as the broad phase may give it either way.
    using Pair = std::pair<dGeomID, dGeomID>;
    static Pair pairOf(dGeomID a, dGeomID b) { return a < b ? Pair(a, b) : Pair(b, a); }
    struct PairHash {
        std::size_t operator()(const Pair& pair) const {
            return std::hash<const void*>()(pair.first) * 31 + std::hash<const void*>()(pair.second);
        }
    };
    using Depths = std::unordered_map<Pair, Real, PairHash>;
    // A set of pairs by open addressing, at most half full, whose slots
    // stay from step to step.
    struct PairSet {
        std::vector<Pair> slots = std::vector<Pair>(64);
        std::size_t count = 0;
        std::size_t slotOf(const Pair& pair) const;
        void insert(const Pair& pair);
        bool contains(const Pair& pair) const;
        void clear();
    };

    // Rest depths above zero, of the step before and of this one.
    Depths previous_;
    Depths current_;
    // The broad phase's pairs of the step before and of this one.
    PairSet nearBefore_;
    PairSet nearNow_;
};

} // namespace zan::Internal
