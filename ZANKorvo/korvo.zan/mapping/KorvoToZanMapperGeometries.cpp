// Contact geometries: which members become engine geometries and in which
// order, geometries around cached shapes, the settings every geometry takes,
// and the engine materials.

#include <memory>
#include <type_traits>
#include <vector>

#include <spdlog/spdlog.h>

#include "bundles/Physics/Physics.h"
#include "bundles/Physics3D/Physics3D.h"
#include "korvo.nodes/Annotation.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.zan/mapping/KorvoToZanMapper.h"
#include "korvo.zan/ZanCache.h"

namespace KorvoZan {

namespace {

namespace Charges = Korvo::Physics3D::Charges;

// A plain material whose density is the declared default stands for the
// engine's default material and is mapped only when a contact model names
// it. An unset material counts as such a default too.
bool isDefaultMaterial(const std::shared_ptr<Korvo::Physics::Charges::Material>& material) {
    if (!material) {
        return true;
    }
    auto type = material->getType();
    return type && type->getNameWithNamespace(".") == "Physics.Charges.Material" && material->isDefault("density");
}

// Maps the geometries of one kind among the owner's, in listing order,
// skipping those mapped already and those refused (no geometry).
template <typename Kind, typename Mapper>
void mapKind(MemberLists& lists, const std::vector<std::shared_ptr<Charges::ContactGeometry>>& geometries,
             zanCollide::GeometryRefVector& result,
             Korvo::Internal::InsertionOrderedMap<std::shared_ptr<Korvo::Core::Object>, zanCollide::GeometryRef>& mapped,
             Mapper mapShape) {
    static_assert(std::is_base_of_v<Charges::ContactGeometry, Kind>,
                  "a kind is found among the owner's contact geometries");
    for (const auto& member : geometries) {
        if (!lists.isA<Kind>(*member) || mapped.contains(member)) {
            continue;
        }
        zanCollide::GeometryRef geometry = mapShape(static_cast<const Kind&>(*member));
        if (!geometry) {
            continue;
        }
        mapped.insert(member, geometry);
        result.push_back(geometry);
    }
}

}  // namespace

zanCollide::GeometryRefVector KorvoToZanMapper::mapObjectGeometries(const Korvo::Core::Object& object) {
    zanCollide::GeometryRefVector result;
    // Each kind is looked for among the owner's contact geometries alone: a
    // system's many bodies and joints are judged once, not once per kind.
    const auto geometries = member_lists.valuesOfClass<Charges::ContactGeometry>(object);
    if (geometries.empty()) {
        return result;
    }
    auto& mapped = object_to_geometry;
    mapKind<Charges::Box>(member_lists, geometries, result, mapped, [this](const Charges::Box& g) { return mapBox(g); });
    mapKind<Charges::Cylinder>(member_lists, geometries, result, mapped, [this](const Charges::Cylinder& g) { return mapCylinder(g); });
    mapKind<Charges::Capsule>(member_lists, geometries, result, mapped, [this](const Charges::Capsule& g) { return mapCapsule(g); });
    mapKind<Charges::Sphere>(member_lists, geometries, result, mapped, [this](const Charges::Sphere& g) { return mapSphere(g); });
    mapKind<Charges::ExternalTriMeshGeometry>(member_lists, geometries, result, mapped, [this](const Charges::ExternalTriMeshGeometry& g) {
        return mapExternalTriMeshGeometry(g);
    });
    mapKind<Charges::ConvexMesh>(member_lists, geometries, result, mapped, [this](const Charges::ConvexMesh& g) { return mapConvex(g); });
    mapKind<Charges::TriMesh>(member_lists, geometries, result, mapped, [this](const Charges::TriMesh& g) { return mapTriMesh(g); });
    return result;
}

zanCollide::GeometryRef KorvoToZanMapper::handleCachedShapes(std::shared_ptr<Charges::ContactGeometry> geometry,
                                                             std::string uuid) {
    if (!zan_cache || !geometry) {
        return nullptr;
    }
    auto cached = zan_cache->readCollisionShape(uuid);
    if (!cached) {
        return nullptr;
    }
    SPDLOG_TRACE("Loading {} from shape cache", uuid);
    // The first geometry takes the cached shape itself, later ones a copy.
    zanCollide::ShapeRef shape = *cached;
    if (shape && zan_cache->isConsumed(uuid)) {
        shape = shape->clone();
    }
    if (!shape) {
        SPDLOG_ERROR("Failed to load shape from cache");
        return nullptr;
    }
    zanCollide::GeometryRef engineGeometry = new zanCollide::Geometry(shape.get(), zan::AffineMatrix4x4());
    mapGeometry(*geometry, engineGeometry);
    object_to_geometry.insert(geometry, engineGeometry);
    zan_cache->flagAsConsumed(uuid);
    return engineGeometry;
}

void KorvoToZanMapper::mapGeometry(const Charges::ContactGeometry& geometry, const zanCollide::GeometryRef& zanGeometry) {
    zanGeometry->setName(mapName(geometry.getName()));
    if (auto transform = geometry.local_transform()) {
        mapLocalTransform(*zanGeometry->getFrame(), *transform);
    }
    zanGeometry->setEnableCollisions(geometry.enable_collisions());
    auto material = geometry.material();
    zan::MaterialRef engineMaterial = material_to_zan_material.find(material);
    if (!engineMaterial) {
        if (!isDefaultMaterial(material)) {
            SPDLOG_ERROR("Material not found for {}", geometry.getName());
        }
        return;
    }
    simulation->getMaterialManager()->add(engineMaterial.get());
    zanGeometry->setMaterial(engineMaterial.get());
}

void KorvoToZanMapper::findAndMapMaterialInGeometry(std::shared_ptr<Charges::ContactGeometry> geometry) {
    if (!geometry) {
        return;
    }
    auto material = geometry->material();
    if (isDefaultMaterial(material) || material_to_zan_material.contains(material)) {
        return;
    }
    material_to_zan_material.insert(material, mapMaterial(material));
}

zan::MaterialRef KorvoToZanMapper::mapMaterial(const std::shared_ptr<Korvo::Physics::Charges::Material>& material) {
    if (!material) {
        return nullptr;
    }
    zan::MaterialRef engineMaterial = new zan::Material(mapName(material->getName()), nullptr);
    // A density the model leaves is the engine's default one, as for
    // geometries without a material of their own.
    if (!material->isDefault("density")) {
        engineMaterial->getBulkMaterial()->setDensity(material->density());
    }
    // A modulus the model leaves is the engine's default one; one that is
    // not a positive number is refused.
    auto elastic = std::dynamic_pointer_cast<Korvo::Physics::Charges::ElasticMaterial>(material);
    if (elastic && !elastic->isDefault("youngs_modulus") &&
        checkPositive(*elastic, "youngs_modulus", elastic->youngs_modulus())) {
        engineMaterial->getBulkMaterial()->setYoungsModulus(elastic->youngs_modulus());
    }
    return engineMaterial;
}

}  // namespace KorvoZan
