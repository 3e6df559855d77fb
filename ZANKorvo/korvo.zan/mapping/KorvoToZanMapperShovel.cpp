// Terrain shovels: one engine shovel on the shovel's body, shared by every
// terrain of the simulation.

#include <spdlog/spdlog.h>

#include "bundles/Terrain/Terrain.h"
#include "korvo.zan/mapping/KorvoToZanMapper.h"
#include "zanTerrain/Terrain.h"

namespace KorvoZan {

// Needs earlier mapping to be done: the shovel's body must be in object_to_rigid_body and the
// terrains already in the simulation, because they are looked up once here and a terrain added
// later does not get this shovel.
void KorvoToZanMapper::mapShovel(const Korvo::Terrain::Shovel& shovel) {
    const zan::Line top = mapLine(shovel.top_edge());
    const zan::Line cut = mapLine(shovel.cutting_edge());
    const zan::Vec3 direction = mapVec3(shovel.cutting_direction(), 1.0);
    zan::RigidBodyRef body = object_to_rigid_body.find(shovel.body());
    if (!body) {
        SPDLOG_ERROR("Internal error: Shovel body not found - shovel can't be added to terrain.");
        return;
    }
    zan::ref_ptr<zanTerrain::Shovel> engineShovel = new zanTerrain::Shovel(body.get(), top, cut, direction, nullptr);
    zan::Vector<zanTerrain::Terrain*> terrains = zanTerrain::Terrain::findAll(simulation.get());
    // An empty list is warned about but is no early return; the loop below then runs zero times.
    if (terrains.empty()) {
        SPDLOG_WARN("No terrains found to add shovel to!");
    }
    for (zanTerrain::Terrain* terrain : terrains) {
        terrain->add(engineShovel.get());
    }
}

}  // namespace KorvoZan
