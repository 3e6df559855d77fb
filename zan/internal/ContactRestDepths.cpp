#include "internal/ContactRestDepths.h"

#include <algorithm>

namespace zan::Internal {
namespace {

// How fast the bodies move into each other at the contact point.
Real approachSpeed(const dContactGeom& geom, dBodyID a, dBodyID b) {
    dVector3 va = {0, 0, 0}, vb = {0, 0, 0};
    if (a) dBodyGetPointVel(a, geom.pos[0], geom.pos[1], geom.pos[2], va);
    if (b) dBodyGetPointVel(b, geom.pos[0], geom.pos[1], geom.pos[2], vb);
    Real parting = 0;
    for (int k = 0; k < 3; ++k) parting += (va[k] - vb[k]) * geom.normal[k];
    return std::max(Real(0), -parting);
}

} // namespace

void ContactRestDepths::near(dGeomID a, dGeomID b) {
    nearNow_.insert(pairOf(a, b));
}

void ContactRestDepths::apply(dGeomID a, dGeomID b, dContact* contacts, int n, dBodyID bodyA, dBodyID bodyB,
                              Real h) {
    if (n <= 0) return;
    Real deepest = 0;
    Real unexplained = 0;
    for (int i = 0; i < n; ++i) {
        const dContactGeom& geom = contacts[i].geom;
        deepest = std::max(deepest, geom.depth);
        // What twice the step's approach does not account for was there before.
        unexplained = std::max(unexplained, geom.depth - 2 * h * approachSpeed(geom, bodyA, bodyB));
    }
    const Pair pair = pairOf(a, b);
    const auto known = previous_.find(pair);
    // A pair near each other a step ago came into this overlap by moving.
    const Real fresh = nearBefore_.count(pair) ? Real(0) : unexplained;
    Real rest = known != previous_.end() ? std::min(known->second, deepest) : fresh;
    if (rest < MinimumRestDepth) rest = 0;
    current_[pair] = rest;
    if (rest <= 0) return;
    for (int i = 0; i < n; ++i) contacts[i].geom.depth = std::max(Real(0), contacts[i].geom.depth - rest);
}

void ContactRestDepths::endStep() {
    previous_.swap(current_);
    current_.clear();
    nearBefore_.swap(nearNow_);
    nearNow_.clear();
}

} // namespace zan::Internal
