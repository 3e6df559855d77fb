// Terrains for pass 2: the engine grid goes into the simulation, and a
// kinematic body named after the terrain with "_RigidBody" carries its
// geometry at the terrain's pose.

#include <cstdint>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "bundles/Physics3D/Physics3D.h"
#include "bundles/Terrain/Terrain.h"
#include "korvo.zan/mapping/KorvoToZanMapper.h"
#include "korvo.zan/ZANKorvoError.h"
#include "zanCollide/HeightField.h"
#include "zanTerrain/Terrain.h"

namespace KorvoZan {

// Checks a model terrain's grid, sizes and pose, builds the engine terrain and hands back the body
// that carries its geometry. mapTerrain runs checkTerrain first and returns null when it fails,
// before anything is created or recorded. On success the engine terrain is stored in
// object_to_terrain, the map getZanTerrainFor reads, so a lookup depends on mapTerrain having run
// for that terrain. The body is returned without being added to the simulation here.
zan::ref_ptr<zanTerrain::Terrain> KorvoToZanMapper::getZanTerrainFor(
    const std::shared_ptr<Korvo::Terrain::Terrain>& terrain) const {
    return object_to_terrain.find(terrain);
}

bool KorvoToZanMapper::checkTerrain(const Korvo::Terrain::Terrain& terrain) {
    const long countX = terrain.num_elements_x();
    const long countY = terrain.num_elements_y();
    for (const auto& [member, count] : {std::pair<const char*, long>{"num_elements_x", countX},
                                        std::pair<const char*, long>{"num_elements_y", countY}}) {
        // A count below 0 would wrap to a huge unsigned count.
        if (count <= 0) {
            reportValue(ZANKorvoError::ValueNotPositive, terrain, member, std::to_string(count));
            return false;
        }
    }
    // The corner points must fit one height field.
    if (!zanCollide::HeightField::isUsableGrid(static_cast<std::size_t>(countX) + 1,
                                               static_cast<std::size_t>(countY) + 1)) {
        // Counts are in elements, and n elements in a row have n + 1 corners: 100 x 50 elements
        // ask for 101 x 51 = 5151 points. The report sits on num_elements_x but names both counts,
        // since together they decide.
        reportValue(ZANKorvoError::ValueOutOfRange, terrain, "num_elements_x",
                    fmt::format("{} (with num_elements_y = {}: ({} + 1) x ({} + 1) corner points asked for, at "
                                "most {})",
                                countX, countY, countX, countY, zanCollide::HeightField::MAX_POINTS));
        return false;
    }
    auto kinematics = terrain.kinematics();
    // Stops at the first failing check. A terrain without kinematics has no pose to check and
    // passes.
    return checkLength(terrain, "element_size", terrain.element_size()) &&
           checkLength(terrain, "max_depth", terrain.max_depth()) &&
           (!kinematics || checkPose(*kinematics, "local_transform", kinematics->local_transform()));
}

zan::RigidBodyRef KorvoToZanMapper::mapTerrain(const std::shared_ptr<Korvo::Terrain::Terrain>& terrain) {
    if (!checkTerrain(*terrain)) {
        return nullptr;
    }
    // The casts keep their values because checkTerrain has refused counts of 0 or less.
    zan::ref_ptr<zanTerrain::Terrain> engineTerrain =
        new zanTerrain::Terrain(static_cast<std::uint64_t>(terrain->num_elements_x()),
                                static_cast<std::uint64_t>(terrain->num_elements_y()), terrain->element_size(),
                                terrain->max_depth());
    engineTerrain->setName(mapName(terrain->getName()));
    simulation->add(engineTerrain.get());
    object_to_terrain.insert(terrain, engineTerrain);
    zan::RigidBodyRef body = new zan::RigidBody(zan::Name());
    body->setName(mapName(terrain->getName() + "_RigidBody"));
    body->add(engineTerrain->getGeometry(), false);
    auto kinematics = terrain->kinematics();
    if (kinematics && kinematics->local_transform()) {
        mapLocalTransform(*body->getFrame(), *kinematics->local_transform());
    }
    body->setMotionControl(zan::RigidBody::KINEMATICS);
    return body;
}

}  // namespace KorvoZan
