// Pass 1, owners first: one assembly per system, named after it and placed
// at its local transform, and the engine materials of the contact
// geometries and contact models. Later passes find a system's assembly and
// frame, and a material's engine material, through the tables written here.

#include "bundles/Physics/Physics.h"
#include "bundles/Physics3D/Physics3D.h"
#include "korvo.zan/mapping/MapperMemberWalk.h"

namespace KorvoZan {

namespace {

using Korvo::Physics3D::System;
using Korvo::Physics3D::Charges::ContactGeometry;

}  // namespace

zanSDK::AssemblyRef KorvoToZanMapper::mapSystemPass1(const std::shared_ptr<System>& system) {
    zanSDK::AssemblyRef assembly = new zanSDK::Assembly();
    assembly->setName(mapName(system->getName()));
    // A pose the engine cannot take leaves the assembly where its owner is.
    if (auto transform = system->local_transform(); transform && checkPose(*system, "local_transform", transform)) {
        mapLocalTransform(*assembly->getFrame(), *transform);
    }
    object_to_frame.insert(system, assembly->getFrame());
    system_to_assembly.insert(system, assembly);
    forEachValue<System>(*system, [&](const std::shared_ptr<System>& member) {
        assembly->add(mapSystemPass1(member).get());
    });
    forEachValue<Korvo::Physics3D::Bodies::RigidBody>(*system, [&](const auto& body) {
        forEachValue<ContactGeometry>(*body, [&](const auto& geometry) { findAndMapMaterialInGeometry(geometry); });
    });
    forEachValue<ContactGeometry>(*system, [&](const auto& geometry) { findAndMapMaterialInGeometry(geometry); });
    // A material that a contact model names is the engine's own material
    // whatever its density, so that the geometries made of it meet by the
    // model's contact material.
    forEachValue<Korvo::Physics::Interactions::SurfaceContact::Model>(*system, [&](const auto& model) {
        for (const auto& material : {model->material_1(), model->material_2()}) {
            if (material && !material_to_zan_material.contains(material)) {
                material_to_zan_material.insert(material, mapMaterial(material));
            }
        }
    });
    return assembly;
}

}  // namespace KorvoZan
