// Passes 1 and 2: the assembly tree with its frames and the engine
// materials; then cached shapes, system-level geometries, power-line units,
// rigid bodies and terrains.

#include <string>
#include <utility>

#include <fmt/format.h>

#include "bundles/Physics/Physics.h"
#include "bundles/Physics1D/Physics1D.h"
#include "bundles/Physics3D/Physics3D.h"
#include "bundles/Terrain/Terrain.h"
#include "korvo.nodes/Annotation.h"
#include "korvo.zan/mapping/MapperMemberWalk.h"
#include "korvo.zan/ZANKorvoError.h"
#include "zanCollide/HeightField.h"
#include "zanTerrain/Terrain.h"

namespace KorvoZan {

namespace {

using Korvo::Physics3D::System;
using Korvo::Physics3D::Charges::ContactGeometry;

}  // namespace

// Works from the top down: the system's own assembly is made and recorded before its members are
// visited, and each member's assembly is then hung into it. The engine tree thus mirrors the
// system tree. The caller has to place the returned assembly.
zanSDK::AssemblyRef KorvoToZanMapper::mapSystemPass1(const std::shared_ptr<System>& system) {
    zanSDK::AssemblyRef assembly = new zanSDK::Assembly();
    assembly->setName(mapName(system->getName()));
    // A pose the engine cannot take leaves the assembly where its owner is.
    if (auto transform = system->local_transform(); transform && checkPose(*system, "local_transform", transform)) {
        // The transform is set on the assembly's own frame, relative to the parent, so moving a
        // system carries its members along.
        mapLocalTransform(*assembly->getFrame(), *transform);
    }
    // Both tables are filled even when the pose was missing or refused, so a lookup of this system
    // still succeeds and gives the unmoved frame.
    object_to_frame.insert(system, assembly->getFrame());
    system_to_assembly.insert(system, assembly);
    forEachValue<System>(*system, [&](const std::shared_ptr<System>& member) {
        assembly->add(mapSystemPass1(member).get());
    });
    // Contact geometries sit either on a body or directly on the system, so two walks are needed
    // to reach the materials of both.
    forEachValue<Korvo::Physics3D::Bodies::RigidBody>(*system, [&](const auto& body) {
        forEachValue<ContactGeometry>(*body, [&](const auto& geometry) { findAndMapMaterialInGeometry(geometry); });
    });
    forEachValue<ContactGeometry>(*system, [&](const auto& geometry) { findAndMapMaterialInGeometry(geometry); });
    // A material that a contact model names is the engine's own material
    // whatever its density, so that the geometries made of it meet by the
    // model's contact material.
    forEachValue<Korvo::Physics::Interactions::SurfaceContact::Model>(*system, [&](const auto& model) {
        for (const auto& material : {model->material_1(), model->material_2()}) {
            // The test keeps an entry that a geometry or an earlier model made. If two models both
            // name the same steel, the second finds it and they share one engine material; a new
            // one would part the geometries from the first model. It also covers a model whose two
            // materials are the same object.
            if (material && !material_to_zan_material.contains(material)) {
                material_to_zan_material.insert(material, mapMaterial(material));
            }
        }
    });
    return assembly;
}

// Relies on the assemblies of pass 1, which arrive here as arguments. Bodies are entered in
// object_to_rigid_body and units in object_to_unit for lookups by their source objects.
void KorvoToZanMapper::mapSystemPass2(const std::shared_ptr<System>& system, const zanSDK::AssemblyRef& assembly) {
    forEachMemberSystem(*system, [&](const std::shared_ptr<System>& member, const zanSDK::AssemblyRef& memberAssembly) {
        mapSystemPass2(member, memberAssembly);
    });
    if (zan_cache) {
        forEachValue<ContactGeometry>(*system, [&](const std::shared_ptr<ContactGeometry>& geometry) {
            for (const auto& annotation : geometry->findAnnotations("uuid")) {
                // asString() is called only on annotations that hold a string, and others under
                // the same key are ignored.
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
        // These geometries belong to the system itself and have no rigid body, so they go straight
        // into the assembly.
        for (const auto& geometry : mapObjectGeometries(*system)) {
            assembly->add(geometry.get());
        }
    });
    forEachValue<Korvo::Physics1D::Bodies::RotationalBody>(*system, [&](const auto& body) {
        auto unit = mapRotationalBody(body);
        if (!unit) {
            return;  // refused and reported
        }
        object_to_unit.insert(body, unit);
        power_line->add(unit.get());
    });
    forEachValue<Korvo::Physics3D::Bodies::RigidBody>(*system, [&](const auto& body) {
        // The first system to reach a body keeps it. Since member systems run first, a body listed
        // at two levels ends up in the deeper assembly.
        if (object_to_rigid_body.contains(body)) {
            return;
        }
        if (auto engineBody = mapBody(*body)) {
            assembly->add(engineBody.get());
            object_to_rigid_body.insert(body, engineBody);
        }
    });
    forEachValue<Korvo::Terrain::Terrain>(*system, [&](const auto& terrain) {
        // A refused terrain gives null. Otherwise only the carrying body is added here, since
        // mapTerrain puts the terrain itself into the simulation.
        if (auto body = mapTerrain(terrain)) {
            assembly->add(body.get());
        }
    });
}

// Entries are made in mapTerrain after its checks, so a refused terrain has none.
zan::ref_ptr<zanTerrain::Terrain> KorvoToZanMapper::getZanTerrainFor(
    const std::shared_ptr<Korvo::Terrain::Terrain>& terrain) const {
    return object_to_terrain.find(terrain);
}

bool KorvoToZanMapper::checkTerrain(const Korvo::Terrain::Terrain& terrain) {
    // The counts stay signed until they are checked, so a negative one is still visible as such;
    // mapTerrain casts them to unsigned later.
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
        // A row of n elements has n + 1 corners, so 100 x 50 elements need 101 x 51 = 5151 points.
        // The limit concerns both counts together, so the report is filed under one member but its
        // text gives both.
        reportValue(ZANKorvoError::ValueOutOfRange, terrain, "num_elements_x",
                    fmt::format("{} (with num_elements_y = {}: ({} + 1) x ({} + 1) corner points asked for, at "
                                "most {})",
                                countX, countY, countX, countY, zanCollide::HeightField::MAX_POINTS));
        return false;
    }
    auto kinematics = terrain.kinematics();
    // Reached only with usable counts. Kinematics are optional, and without them there is no pose
    // to check.
    return checkLength(terrain, "element_size", terrain.element_size()) &&
           checkLength(terrain, "max_depth", terrain.max_depth()) &&
           (!kinematics || checkPose(*kinematics, "local_transform", kinematics->local_transform()));
}

// Makes two linked objects: the engine terrain, owned by the simulation and found through
// object_to_terrain, and a rigid body that carries the terrain's geometry. The body is returned
// for the caller to add to an assembly.
zan::RigidBodyRef KorvoToZanMapper::mapTerrain(const std::shared_ptr<Korvo::Terrain::Terrain>& terrain) {
    if (!checkTerrain(*terrain)) {
        return nullptr;
    }
    // checkTerrain has refused counts of 0 and below, so the casts to unsigned keep their values.
    zan::ref_ptr<zanTerrain::Terrain> engineTerrain =
        new zanTerrain::Terrain(static_cast<std::uint64_t>(terrain->num_elements_x()),
                                static_cast<std::uint64_t>(terrain->num_elements_y()), terrain->element_size(),
                                terrain->max_depth());
    engineTerrain->setName(mapName(terrain->getName()));
    simulation->add(engineTerrain.get());
    object_to_terrain.insert(terrain, engineTerrain);
    zan::RigidBodyRef body = new zan::RigidBody(zan::Name());
    // The suffix keeps the body's name apart from that of the terrain.
    body->setName(mapName(terrain->getName() + "_RigidBody"));
    body->add(engineTerrain->getGeometry(), false);
    auto kinematics = terrain->kinematics();
    if (kinematics && kinematics->local_transform()) {
        // The pose goes on the body's frame, and the geometry follows because it is attached to
        // that body.
        mapLocalTransform(*body->getFrame(), *kinematics->local_transform());
    }
    // A kinematic body is not moved by contact forces or gravity, so the ground stays where its
    // frame puts it.
    body->setMotionControl(zan::RigidBody::KINEMATICS);
    return body;
}

}  // namespace KorvoZan
