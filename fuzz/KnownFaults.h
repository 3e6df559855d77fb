#pragma once
// Faults the fuzz targets found that are not mended yet, each kept with its
// input in fuzz/findings/, and what the targets do so as not to find them
// again on every run while other faults stay in reach. An entry goes, with
// its finding, once its fault is mended.

#include <algorithm>
#include <string>
#include <string_view>

#include "zan/RigidBody.h"
#include "zanCollide/Geometry.h"
#include "zanCollide/HeightField.h"
#include "zanSDK/Assembly.h"

namespace KorvoFuzz {

// A terrain's height field is exported as Physics3D.Charges.HeightField,
// which no bundle declares, so that the exported text does not load
// (fuzz/findings/export-terrain.korvo). Simulations that hold one are not
// exported.
inline bool holdsAHeightField(const zanSDK::Assembly& assembly) {
    const auto inGeometries = [](const auto& geometries) {
        return std::any_of(geometries.begin(), geometries.end(), [](const auto& geometry) {
            const auto shapes = geometry->getShapes();
            return std::any_of(shapes.begin(), shapes.end(), [](const auto& shape) {
                return dynamic_cast<const zanCollide::HeightField*>(shape.get()) != nullptr;
            });
        });
    };
    const auto& bodies = assembly.getRigidBodies();
    const auto& assemblies = assembly.getAssemblies();
    const auto bodyHolds = [&](const auto& body) { return inGeometries(body->getGeometries()); };
    const auto assemblyHolds = [](const auto& member) { return holdsAHeightField(*member); };
    return inGeometries(assembly.getGeometries()) || std::any_of(bodies.begin(), bodies.end(), bodyHolds) ||
           std::any_of(assemblies.begin(), assemblies.end(), assemblyHolds);
}

}  // namespace KorvoFuzz
