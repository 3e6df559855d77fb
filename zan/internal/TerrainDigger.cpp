/*
 * Before each integration, every shovel of a valid terrain is handled in two passes over its
 * cutting edge. The first measures the soil ahead of each stretch of the edge; the second pushes
 * back on the body and lowers the grid corners behind. Measuring ends before any lowering starts,
 * so one stretch's cut does not change the depth another one sees. The work is done in the
 * terrain's axes, with z as height and the grid centred on the origin, and only the forces return
 * to world axes.
 */
#include "internal/TerrainDigger.h"

#include "internal/Ode.h"
#include "zan/RigidBody.h"
#include "zanSDK/Simulation.h"
#include "zanTerrain/Terrain.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zan::Internal {

TerrainDigger::TerrainDigger(zanTerrain::Terrain* terrain, zanSDK::Simulation* simulation)
    : terrain_(terrain), simulation_(simulation) {}

TerrainDigger::~TerrainDigger() = default;

void TerrainDigger::preIntegrate(const TimeStamp&) {
    if (!terrain_ || !terrain_->getHeightField()->isValid()) return;
    for (const zanTerrain::ShovelRef& shovel : zan::Vector<zanTerrain::ShovelRef>(terrain_->getShovels()))
        dig(*shovel);
}

Real TerrainDigger::surfaceAt(Real x, Real y) const {
    const zanCollide::HeightField& field = *terrain_->getHeightField();
    const Real e = field.getSpacing();
    // Grid coordinates count corners from the grid's edge. With 5 corners spaced 0.5 apart, x =
    // 0.25 gives 0.5 + 2 = 2.5, halfway between corners 2 and 3.
    const Real fx = x / e + Real(field.getCountX() - 1) / 2;
    const Real fy = y / e + Real(field.getCountY() - 1) / 2;
    // Written as a negated test so that a NaN coordinate also counts as off the grid.
    if (!(fx >= 0 && fy >= 0 && fx <= Real(field.getCountX() - 1) && fy <= Real(field.getCountY() - 1)))
        return -Infinity;
    // On the far border the cell before it is used: with 5 corners, fx = 4 gives i = 3 and u = 1,
    // so i + 1 stays inside the grid.
    const std::size_t i = std::min(std::size_t(fx), field.getCountX() - 2);
    const std::size_t j = std::min(std::size_t(fy), field.getCountY() - 2);
    const Real u = fx - Real(i);
    const Real v = fy - Real(j);
    return (field.getHeight(i, j) * (1 - u) + field.getHeight(i + 1, j) * u) * (1 - v) +
           (field.getHeight(i, j + 1) * (1 - u) + field.getHeight(i + 1, j + 1) * u) * v;
}

void TerrainDigger::cutBehind(const Vec3& point, const Vec3& dir, Real width) {
    zanCollide::HeightField& field = *terrain_->getHeightField();
    const Real e = field.getSpacing();
    const Vec3 side(-dir.y(), dir.x(), 0);
    // The box searched is larger than the strip to cut, whatever way dir points; the test inside
    // the loops picks the corners.
    const Real reach = e + width;
    const Real cx = Real(field.getCountX() - 1) / 2;
    const Real cy = Real(field.getCountY() - 1) / 2;
    // Clamping keeps the indices in the grid. For a point beyond the border the border corners are
    // visited, and the distance test decides on them.
    const auto index = [e](Real at, Real centre, std::size_t count) {
        return std::size_t(std::clamp<Real>(std::floor(at / e + centre), 0, Real(count - 1)));
    };
    for (std::size_t i = index(point.x() - reach, cx, field.getCountX());
         i <= index(point.x() + reach, cx, field.getCountX()); ++i) {
        for (std::size_t j = index(point.y() - reach, cy, field.getCountY());
             j <= index(point.y() + reach, cy, field.getCountY()); ++j) {
            const Vec3 off(Real(i) * e - cx * e - point.x(), Real(j) * e - cy * e - point.y(), 0);
            // Signed distance along dir, which must be a horizontal unit vector; corners just
            // passed have it between -e and 0.
            const Real back = off * dir;
            if (back > 0 || back < -e || std::abs(off * side) > width / 2) continue;
            // Corners are only ever lowered, so a blade passing above an earlier, deeper cut does
            // not fill it.
            if (field.getHeight(i, j) > point.z()) field.setHeight(i, j, point.z());
        }
    }
}

void TerrainDigger::dig(const zanTerrain::Shovel& shovel) {
    RigidBody* body = shovel.getRigidBody();
    if (!body || body->getSimulation() != simulation_ || !body->getOdeBody()) return;
    const AffineMatrix4x4 toWorld = terrain_->getGeometry()->getTransform();
    const AffineMatrix4x4 toField = toWorld.inverse();
    const Frame* frame = body->getFrame();
    const Vec3 a = frame->transformPointToWorld(shovel.getCuttingEdge().p1);
    const Vec3 b = frame->transformPointToWorld(shovel.getCuttingEdge().p2);
    if (!a.isFinite() || !b.isFinite()) return;
    // The velocity of the edge's midpoint stands for the whole edge, so all stretches share one
    // direction even when the blade turns.
    const Vec3 velocity = toField.transformVector(body->getPointVelocity((a + b) * 0.5));
    Vec3 dir(velocity.x(), velocity.y(), 0);
    const Real speed = dir.length();
    // Also stops a NaN speed, and keeps the division below away from zero.
    if (!(speed > 1e-6) || !zan::isFinite(speed)) return;
    dir = dir * (1 / speed);
    // A blade cuts only forwards: moved against its cutting direction it
    // slips back through the soil it has loosened.
    const Vec3 forwards = toField.transformVector(frame->transformVectorToWorld(shovel.getCuttingDirection()));
    if (Vec3(forwards.x(), forwards.y(), 0) * dir < 0) return;
    const Vec3 af = toField.transformPoint(a);
    const Vec3 bf = toField.transformPoint(b);
    // Soil above the top edge spills over the blade: what the blade holds
    // back is the cut up to its top edge's height above its cutting edge.
    const Vec3 top = toField.transformPoint(frame->transformPointToWorld(
        (shovel.getTopEdge().p1 + shovel.getTopEdge().p2) * 0.5));
    const Real bladeHeight = top.z() - (af.z() + bf.z()) / 2;
    // A blade whose top is not above its edge sets no limit: the smaller of depth and Infinity is
    // the depth.
    const Real held = bladeHeight > 0 ? bladeHeight : Infinity;
    const Real e = terrain_->getHeightField()->getSpacing();
    const Vec3 across = bf - af;
    const Real length = across.length();
    // One stretch per element the edge spans, at most as many as the grid
    // has rows and columns.
    const zanCollide::HeightField& field = *terrain_->getHeightField();
    const Real spans =
        std::min<Real>(std::hypot(across.x(), across.y()) / e, Real(field.getCountX() + field.getCountY()));
    // A level edge 1.2 long on a spacing of 0.5 spans 2.4 elements, which gives 3 + 1 = 4
    // stretches of 0.3 each, sampled at their middles.
    const int samples = std::max(2, int(std::ceil(spans)) + 1);
    const Real share = length / samples;
    struct Stretch {
        Vec3 point;
        Real resistance;
    };
    std::vector<Stretch> cut;
    Real total = 0;
    for (int k = 0; k < samples; ++k) {
        const Vec3 p = af + across * ((k + 0.5) / samples);
        // The depth is taken one element ahead because the corners behind may already be lowered
        // to the edge.
        const Vec3 ahead = p + dir * e;
        const Real depth = surfaceAt(ahead.x(), ahead.y()) - p.z();
        // Off the grid the surface is minus infinity, so such stretches are skipped here too.
        if (!(depth > 0)) continue;
        const Real resistance = terrain_->getCuttingResistance() * std::min(depth, held) * share;
        cut.push_back({p, resistance});
        total += resistance;
    }
    if (cut.empty()) return;
    // Soil resists the cut; it never drives the blade backwards.
    const Real mass = body->getMassProperties()->getMass();
    const Real h = simulation_->getIntegrationStep();
    // Limits the summed force so that its impulse over the step is at most mass times speed. With
    // mass 100, speed 0.5 and a step of 0.01 that is 5000: a total of 20000 is scaled by 0.25, one
    // of 2000 stays whole. Bodies that are not dynamic cut without being pushed.
    const Real scale =
        body->getMotionControl() == RigidBody::DYNAMICS ? std::min<Real>(1, mass * speed / (h * total)) : 0;
    const Vec3 against = toWorld.transformVector(dir) * -1;
    for (const Stretch& s : cut) {
        if (scale > 0) {
            const Vec3 f = against * (s.resistance * scale);
            const Vec3 at = toWorld.transformPoint(s.point);
            dBodyAddForceAtPos(body->getOdeBody(), f[0], f[1], f[2], at[0], at[1], at[2]);
        }
        cutBehind(s.point, dir, share);
    }
}

} // namespace zan::Internal
