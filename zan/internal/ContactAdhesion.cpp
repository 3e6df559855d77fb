/*
 * Keeps touching geometry pairs pulled together and goes on pulling for a short distance after
 * they part. During collision, touch() files each contact point under its pair, stored in the axes
 * of both bodies so that it moves with them. Once the step's collisions are done, apply() drops
 * pairs that no longer adhere, measures how far the remaining points have opened, and has pull()
 * add the forces. ODE clears body forces after a step, so apply() has to run in each one. The map
 * holds positions in the pair list, and the two must change together.
 */
#include "internal/ContactAdhesion.h"

#include "zan/ContactMaterial.h"
#include "zan/RigidBody.h"
#include "zanCollide/Geometry.h"
#include "zanSDK/Simulation.h"

namespace zan::Internal {

namespace {

// A point or vector carried between a body's axes and the world's by one of
// ODE's conversions; a static geometry's are the world's.
using Conversion = void (*)(dBodyID, dReal, dReal, dReal, dVector3);

// ODE's conversions need a real body, so a null one returns the vector unchanged, its own axes
// being the world's.
Vec3 carried(Conversion conversion, dBodyID body, const Vec3& v) {
    if (!body) return v;
    dVector3 out;
    conversion(body, v[0], v[1], v[2], out);
    return toVec3(out);
}

Vec3 toBody(dBodyID body, const Vec3& point) {
    return carried(&dBodyGetPosRelPoint, body, point);
}

Vec3 toWorld(dBodyID body, const Vec3& point) {
    return carried(&dBodyGetRelPointPos, body, point);
}

Vec3 vectorToBody(dBodyID body, const Vec3& v) {
    return carried(&dBodyVectorFromWorld, body, v);
}

Vec3 vectorToWorld(dBodyID body, const Vec3& v) {
    return carried(&dBodyVectorToWorld, body, v);
}

dBodyID odeBodyOf(const zanCollide::Geometry& geometry) {
    const RigidBody* body = geometry.getRigidBody();
    return body ? body->getOdeBody() : nullptr;
}

} // namespace

ContactAdhesion::ContactAdhesion(zanSDK::Simulation& simulation) : simulation_(simulation) {}

ContactAdhesion::~ContactAdhesion() = default;

void ContactAdhesion::touch(const zanCollide::Geometry& first, const zanCollide::Geometry& second, dBodyID body1,
                            dBodyID body2, const dContactGeom& contact) {
    const Key key(&first, &second);
    auto found = index_.find(key);
    if (found == index_.end() || pairs_[found->second].first.get() != &first ||
        pairs_[found->second].second.get() != &second) {
        // New, or a pair of that address whose geometries are gone.
        if (found == index_.end()) found = index_.emplace(key, pairs_.size()).first;
        else found->second = pairs_.size();
        pairs_.push_back(Pair{&first, &second, body1, body2, false, {}});
    }
    // Taken after the push_back above, which may move the whole list in memory.
    Pair& pair = pairs_[found->second];
    if (!pair.touched) {
        // The first point of this step: the points of earlier steps are old.
        pair.points.clear();
        pair.touched = true;
        pair.body1 = body1;
        pair.body2 = body2;
    }
    const Vec3 at = toVec3(contact.pos);
    // Both sides start from the same world point, so their gap is zero at contact and grows as the
    // bodies move. The normal turns with the second body.
    pair.points.push_back(
        Point{toBody(body1, at), toBody(body2, at), vectorToBody(body2, toVec3(contact.normal)), contact.depth});
}

// The stored body handles are compared and not used, since a geometry may have changed body since
// the touch. Force and overlap are written once the pair passes these checks.
bool ContactAdhesion::stillAdheres(const Pair& pair, Real& force, Real& overlap) const {
    const zanCollide::Geometry* first = pair.first.get();
    const zanCollide::Geometry* second = pair.second.get();
    if (!first || !second || first->getSimulation() != &simulation_ || second->getSimulation() != &simulation_ ||
        !first->getEnableCollisions() || !second->getEnableCollisions() || odeBodyOf(*first) != pair.body1 ||
        odeBodyOf(*second) != pair.body2)
        return false;
    const ContactMaterial* material =
        simulation_.getMaterialManager()->getEffectiveContactMaterial(first->getMaterial(), second->getMaterial());
    force = material->getAdhesion();
    overlap = material->getAdhesiveOverlap();
    return force > 0;
}

void ContactAdhesion::pull(const Pair& pair, const std::vector<const Point*>& points, Real force) {
    // apply() never passes an empty list. A force of 10 over four points gives 2.5 each; if one
    // lets go, the other three carry 3.33 each, so the total stays the same.
    const Real share = force / Real(points.size());
    for (const Point* point : points) {
        // The normal points from the second body to the first.
        const Vec3 pullFirst = vectorToWorld(pair.body2, point->normal) * -share;
        if (pair.body1) {
            const Vec3 at = toWorld(pair.body1, point->onFirst);
            dBodyAddForceAtPos(pair.body1, pullFirst[0], pullFirst[1], pullFirst[2], at[0], at[1], at[2]);
        }
        if (pair.body2) {
            const Vec3 at = toWorld(pair.body2, point->onSecond);
            dBodyAddForceAtPos(pair.body2, -pullFirst[0], -pullFirst[1], -pullFirst[2], at[0], at[1], at[2]);
        }
    }
}

void ContactAdhesion::apply() {
    std::vector<Pair> kept;
    // Dropping pairs shifts the positions of those after them, so the index is built anew along
    // with the kept list.
    index_.clear();
    std::vector<const Point*> acting;
    for (Pair& pair : pairs_) {
        Real force = 0;
        Real overlap = 0;
        if (!stillAdheres(pair, force, overlap)) continue;
        acting.clear();
        for (const Point& point : pair.points) {
            // How far the two sides have parted since they last touched.
            const Vec3 gap = toWorld(pair.body1, point.onFirst) - toWorld(pair.body2, point.onSecond);
            // The depth is subtracted because the surfaces overlapped by that much when the points
            // were stored. With depth 0.002 and a gap of 0.005 along the normal, the surfaces are
            // 0.003 apart: an overlap of 0.004 still holds the point, one of 0.002 does not.
            const Real parted = gap * vectorToWorld(pair.body2, point.normal) - point.depth;
            if (pair.touched || parted <= overlap) acting.push_back(&point);
        }
        // A pair dropped here pulls again only after a new touch, even if its geometries drift
        // back within the overlap.
        if (acting.empty()) continue;
        pull(pair, acting, force);
        // Makes the next step's first touch replace the points; without a touch they stay and are
        // measured again.
        pair.touched = false;
        index_.emplace(Key(pair.first.get(), pair.second.get()), kept.size());
        // The move comes last, as pull() and the index entry still read the pair, and kept.size()
        // is its position before the push.
        kept.push_back(std::move(pair));
    }
    pairs_ = std::move(kept);
}

} // namespace zan::Internal
