#pragma once
// Digs a terrain with its shovels inside the simulation's step, right
// before ODE's step. A shovel's cutting edge, where it moves through the
// terrain's soil (below the surface, moving across the terrain's plane),
// cuts it: the corners it has just passed, within the width it sweeps, are
// lowered to the edge; and the soil resists it: at each stretch of the edge
// a force of the terrain's cutting resistance times the stretch's length
// times the depth of the uncut soil ahead of it (up to the blade's top
// edge), against the edge's motion,
// on the shovel's body at that stretch (never more than stops the body's
// motion in the step). An edge at rest, or moving against the cutting
// direction, neither cuts nor is resisted; the
// shovel's geometries, if they collide, meet the terrain as any body does.

#include "zan/AffineMatrix4x4.h"
#include "zan/observer_ptr.h"
#include "zanSDK/StepHook.h"

namespace zanTerrain {
class Shovel;
class Terrain;
} // namespace zanTerrain
namespace zanSDK {
class Simulation;
}

namespace zan::Internal {

class TerrainDigger : public zanSDK::StepHook {
public:
    TerrainDigger(zanTerrain::Terrain* terrain, zanSDK::Simulation* simulation);

    void preIntegrate(const TimeStamp& time) override;

protected:
    ~TerrainDigger() override;

private:
    void dig(const zanTerrain::Shovel& shovel);
    // The surface height at a point of the terrain's plane (its own axes);
    // minus infinity off the grid.
    Real surfaceAt(Real x, Real y) const;
    // Lowers to `floor` the corners from `point` back to one element behind
    // it along `dir`, within half of `width` across it.
    void cutBehind(const Vec3& point, const Vec3& dir, Real width);

    observer_ptr<zanTerrain::Terrain> terrain_;
    zanSDK::Simulation* simulation_;
};

} // namespace zan::Internal
