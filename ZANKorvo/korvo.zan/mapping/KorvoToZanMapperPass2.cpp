// Pass 2, member systems first: what the later passes attach to, one kind
// after another as mapSystemPass2 lists them.

#include "bundles/Physics1D/Physics1D.h"
#include "bundles/Physics3D/Physics3D.h"
#include "bundles/Terrain/Terrain.h"
#include "korvo.nodes/Annotation.h"
#include "korvo.zan/mapping/MapperMemberWalk.h"

namespace KorvoZan {

namespace {

using Korvo::Physics3D::System;
using Korvo::Physics3D::Charges::ContactGeometry;

}  // namespace

// Recursion comes first, so a body or unit that both a member system and this system list is
// handled at the deeper level. The order below also counts within one system: cached shapes, then
// geometries, power-line units, bodies and terrains.
void KorvoToZanMapper::mapSystemPass2(const std::shared_ptr<System>& system, const zanSDK::AssemblyRef& assembly) {
    forEachMemberSystem(*system, [&](const std::shared_ptr<System>& member, const zanSDK::AssemblyRef& memberAssembly) {
        mapSystemPass2(member, memberAssembly);
    });
    // Without a cache no annotation is read. A geometry may carry several "uuid" annotations.
    // Those that hold no string are passed over, and each string that yields a cached shape adds
    // that shape to this assembly.
    if (zan_cache) {
        forEachValue<ContactGeometry>(*system, [&](const std::shared_ptr<ContactGeometry>& geometry) {
            for (const auto& annotation : geometry->findAnnotations("uuid")) {
                if (!annotation->isString()) {
                    continue;
                }
                if (auto cached = handleCachedShapes(geometry, annotation->asString())) {
                    assembly->add(cached.get());
                }
            }
        });
    }
    guarded(*system, [&] {
        for (const auto& geometry : mapObjectGeometries(*system)) {
            assembly->add(geometry.get());
        }
    });
    forEachValue<Korvo::Physics1D::Bodies::RotationalBody>(*system, [&](const auto& body) {
        auto unit = mapRotationalBody(body);
        if (!unit) {
            return;  // refused and reported
        }
        // Recorded only once the unit exists, so the table holds no null entry for a refused body.
        object_to_unit.insert(body, unit);
        power_line->add(unit.get());
    });
    forEachValue<Korvo::Physics3D::Bodies::RigidBody>(*system, [&](const auto& body) {
        // A body already in the table keeps its engine body and its assembly. Mapping it again
        // would put a second engine body in the simulation tree for the same source body.
        if (object_to_rigid_body.contains(body)) {
            return;
        }
        if (auto engineBody = mapBody(*body)) {
            assembly->add(engineBody.get());
            // The entry is made only on success, so a body that gave no engine body stays out of
            // the table.
            object_to_rigid_body.insert(body, engineBody);
        }
    });
    forEachValue<Korvo::Terrain::Terrain>(*system, [&](const auto& terrain) {
        if (auto body = mapTerrain(terrain)) {
            assembly->add(body.get());
        }
    });
}

}  // namespace KorvoZan
