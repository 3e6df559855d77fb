#include "internal/ContactRestDepths.h"

#include <algorithm>
#include <cstdint>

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

Real ContactRestDepths::apply(dGeomID a, dGeomID b, dContact* contacts, int n, Real deepest, dBodyID bodyA,
                              dBodyID bodyB, Real h) {
    // The rest depth never exceeds the deepest point; below the minimum it is
    // none, and a pair without one is kept as none.
    if (deepest < MinimumRestDepth) return deepest;
    const Pair pair = pairOf(a, b);
    const auto known = previous_.empty() ? previous_.end() : previous_.find(pair);
    Real rest = 0;
    if (known != previous_.end()) {
        rest = std::min(known->second, deepest);
    } else {
        // What twice the step's approach does not account for was there
        // before, unless the pair was near a step ago: then it came into
        // this overlap by moving.
        Real unexplained = 0;
        for (int i = 0; i < n; ++i) {
            const dContactGeom& geom = contacts[i].geom;
            unexplained = std::max(unexplained, geom.depth - 2 * h * approachSpeed(geom, bodyA, bodyB));
        }
        if (unexplained >= MinimumRestDepth && !nearBefore_.contains(pair)) rest = unexplained;
    }
    if (rest < MinimumRestDepth) return deepest;
    current_[pair] = rest;
    for (int i = 0; i < n; ++i) contacts[i].geom.depth = std::max(Real(0), contacts[i].geom.depth - rest);
    return std::max(Real(0), deepest - rest);
}

std::size_t ContactRestDepths::PairSet::slotOf(const Pair& pair) const {
    const auto bits = (std::uint64_t(reinterpret_cast<std::uintptr_t>(pair.first)) * 31 +
                       std::uint64_t(reinterpret_cast<std::uintptr_t>(pair.second))) *
                      0x9E3779B97F4A7C15ull;
    return std::size_t(bits >> 32) & (slots.size() - 1);
}

void ContactRestDepths::PairSet::insert(const Pair& pair) {
    if (2 * (count + 1) > slots.size()) {
        std::vector<Pair> old(2 * slots.size());
        old.swap(slots);
        count = 0;
        for (const Pair& p : old)
            if (p.first) insert(p);
    }
    std::size_t slot = slotOf(pair);
    for (; slots[slot].first; slot = (slot + 1) & (slots.size() - 1))
        if (slots[slot] == pair) return;
    slots[slot] = pair;
    ++count;
}

bool ContactRestDepths::PairSet::contains(const Pair& pair) const {
    for (std::size_t slot = slotOf(pair); slots[slot].first; slot = (slot + 1) & (slots.size() - 1))
        if (slots[slot] == pair) return true;
    return false;
}

void ContactRestDepths::PairSet::clear() {
    if (count) std::fill(slots.begin(), slots.end(), Pair());
    count = 0;
}

void ContactRestDepths::endStep() {
    previous_.swap(current_);
    current_.clear();
    std::swap(nearBefore_, nearNow_);
    nearNow_.clear();
}

} // namespace zan::Internal
