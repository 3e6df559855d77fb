/*
 * Walks the evaluated object tree from mapObject through mapSystem to mapBody and mapTerrain and
 * turns what it finds into drawn engine objects. mapBody takes the visual geometries of a body in
 * two passes: mapCachedShape first, then mapMembersOfType once per shape kind with a builder such
 * as mapBox. Both passes share the visual_geometries table, which the second consults to skip what
 * the first has drawn, so their order matters. Engine bodies and terrains are looked up in the
 * KorvoToZanMapper, so that mapping must have run before. Mesh faults are reported with a source
 * position from locateMember.
 */
#include "korvo.osg/KorvoToOsgMapper.h"

#include <filesystem>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

#include "bundles/Math/Math.h"
#include "bundles/Physics3D/Physics3D.h"
#include "bundles/Terrain/Terrain.h"
#include "bundles/Visuals/Visuals.h"
#include "korvo.error/StringParameterError.h"
#include "korvo.nodes/Annotation.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.nodes/VarAssignment.h"
#include "korvo.utils/Files.h"
#include "korvo.zan/mapping/KorvoToZanMapper.h"
#include "korvo.zan/ZANKorvoError.h"
#include "korvo.zan/ZanCache.h"
#include "zanCollide/Box.h"
#include "zanCollide/Cylinder.h"
#include "zanCollide/Sphere.h"
#include "zanOSG/TerrainVoxelRenderer.h"
#include "zanOSG/Visuals.h"
#include "zanUtil/ConvexReaderWriter.h"
#include "zanUtil/TrimeshReaderWriter.h"

namespace KorvoZan {

namespace {

namespace Geometries = Korvo::Visuals::Geometries;

// Where an error about the member `object` of its owner points: the last
// token of the assignment's target in the owner's model (bases included),
// with the source id of the document that declares it. A member declared
// in a nested block (`body is RigidBody:` then the member inside it) is
// found through the enclosing members' assignments. Without a document (a
// load's documents are released when it ends), the name of the model that
// holds the assignment stands for the source.
struct MemberLocation {
    unsigned long line = 0;
    unsigned long column = 0;
    std::string source_id;
};

// The assignment that declares `path` (outermost member first) in the
// model, following nested blocks; null when there is none.
Korvo::VarAssignPtr findNestedAssignment(const Korvo::ModelDeclaration& model, const std::vector<std::string>& path) {
    // The model is asked for the outermost member; deeper ones are sought among the members of the
    // assignment found so far. For {body, mesh}, body is found in the model and mesh inside the
    // body block.
    auto node = model.findFirstMember(path.front());
    Korvo::VarAssignPtr assignment = node && node->isVarAssignment() ? node->asVarAssignment() : nullptr;
    for (std::size_t i = 1; assignment && i < path.size(); ++i) {
        Korvo::VarAssignPtr inner;
        for (const auto& member : assignment->getMembers()) {
            if (member->targetSegmentsAsString() == path[i]) {
                inner = member;
                break;
            }
        }
        assignment = inner;
    }
    // An assignment without target segments counts as not found, because locateMember takes the
    // last segment without checking.
    return assignment && !assignment->getTargetSegments().empty() ? assignment : nullptr;
}

// The part of the name after the last dot: robot.arm.mesh gives mesh.
std::string lastNamePiece(const Korvo::Core::Object& object) {
    return Korvo::Internal::split(object.getName(), ".").back();
}

// Climbs the owners until the model of one declares the path from that owner down to the object.
// For robot.body.mesh, path starts as {mesh} and is tried on the model of body; if that fails it
// becomes {body, mesh} and is tried on the model of robot, whose nested block holds the mesh.
MemberLocation locateMember(const Korvo::Core::Object& object) {
    MemberLocation location;
    auto owner = object.getOwner();
    if (auto ownerModel = owner ? owner->getType() : nullptr) {
        // This name stays, with line and column 0, when no owner's model has a matching
        // assignment.
        location.source_id = ownerModel->getNameWithNamespace(".");
    }
    // Owners nest no deeper than the object tree; the bound only guards
    // against a malformed chain.
    std::vector<std::string> path{lastNamePiece(object)};
    for (int depth = 0; owner && depth < 64; ++depth, owner = owner->getOwner()) {
        auto model = owner->getType();
        auto assignment = model ? findNestedAssignment(*model, path) : nullptr;
        if (!assignment) {
            // The owner's own name goes in front before the loop moves on to the next owner, which
            // keeps the path outermost first, as findNestedAssignment expects.
            path.insert(path.begin(), lastNamePiece(*owner));
            continue;
        }
        const Korvo::Token token = assignment->getTargetSegments().back();
        location.line = token.line;
        location.column = token.column;
        location.source_id = model->getNameWithNamespace(".");
        // The document is taken from the model that owns the outermost assignment, which can
        // differ from the owner's model when the member is inherited.
        auto declaring = findNestedAssignment(*model, {path.front()});
        auto owning_model = declaring ? declaring->getOwningModel() : nullptr;
        auto document = owning_model ? owning_model->getOwningDocument() : nullptr;
        if (document) {
            location.source_id = document->getSourceId();
        }
        break;
    }
    return location;
}

zan::ref_ptr<zanCollide::Geometry> withoutShape() {
    return new zanCollide::Geometry(zan::Name());
}

}  // namespace

KorvoToOsgMapper::KorvoToOsgMapper(std::shared_ptr<KorvoToZanMapper> korvo_to_zan_mapper, osg::Group* osg_root,
                                   std::shared_ptr<Korvo::ErrorReporter> error_reporter)
    : korvo_to_zan_mapper(std::move(korvo_to_zan_mapper)),
      osg_root(osg_root),
      error_reporter(std::move(error_reporter)) {}

bool KorvoToOsgMapper::mapObject(std::shared_ptr<Korvo::Core::Object> object) {
    auto system = std::dynamic_pointer_cast<Korvo::Physics3D::System>(object);
    return system ? mapSystem(system) : false;
}

bool KorvoToOsgMapper::mapSystem(const std::shared_ptr<Korvo::Physics3D::System>& system) {
    bool drawn = false;
    for (const auto& member : system->getValues<Korvo::Physics3D::System>()) {
        // The call stands left of the ||, so it runs for each member even after drawn is true;
        // swapped, the short circuit would stop the drawing after the first success.
        drawn = mapSystem(member) || drawn;
    }
    for (const auto& body : system->getValues<Korvo::Physics3D::Bodies::RigidBody>()) {
        drawn = mapBody(body) || drawn;
    }
    for (const auto& terrain : system->getValues<Korvo::Terrain::Terrain>()) {
        mapTerrain(terrain);
    }
    return drawn;
}

bool KorvoToOsgMapper::mapBody(const std::shared_ptr<Korvo::Physics3D::Bodies::RigidBody>& body) {
    const bool has_cache = korvo_to_zan_mapper->getZanCache() != nullptr;
    zan::RigidBodyRef engine_body = korvo_to_zan_mapper->lookupZanRigidBody(body);
    // A missing engine body gives up this body alone; mapSystem goes on with the next one.
    if (!engine_body) {
        SPDLOG_ERROR("Missing ZAN rigid body for {}", body->getName());
        return false;
    }
    bool drawn = false;
    if (has_cache) {
        // Geometry is the base of the shape kinds handled below, so a visual of each kind can take
        // its shape from the cache.
        for (const auto& visual : body->getValues<Geometries::Geometry>()) {
            drawn = mapCachedShape(visual, *engine_body) || drawn;
        }
    }
    drawn = mapMembersOfType<Geometries::Box>(*body, *engine_body,
                                              [this](const Geometries::Box& g) { return mapBox(g); }) ||
            drawn;
    drawn = mapMembersOfType<Geometries::Cylinder>(
                *body, *engine_body, [this](const Geometries::Cylinder& g) { return mapCylinder(g); }) ||
            drawn;
    drawn = mapMembersOfType<Geometries::Sphere>(*body, *engine_body,
                                                 [this](const Geometries::Sphere& g) { return mapSphere(g); }) ||
            drawn;
    drawn = mapMembersOfType<Geometries::ExternalTriMeshGeometry>(
                *body, *engine_body,
                [this](const Geometries::ExternalTriMeshGeometry& g) { return mapExternalTriMeshGeometry(g); }) ||
            drawn;
    drawn = mapMembersOfType<Geometries::ConvexMesh>(
                *body, *engine_body, [this](const Geometries::ConvexMesh& g) { return mapConvexMesh(g); }) ||
            drawn;
    return drawn;
}

// Tries the uuid annotations in order and stops at the first usable shape. Annotations that are
// not strings, uuids without a cached shape and shapes without render data are passed over; when
// none is left, false leaves the visual to the member pass.
bool KorvoToOsgMapper::mapCachedShape(const std::shared_ptr<Geometries::Geometry>& visual, zan::RigidBody& body) {
    auto cache = korvo_to_zan_mapper->getZanCache();
    for (const auto& annotation : visual->findAnnotations("uuid")) {
        if (!annotation->isString()) {
            continue;
        }
        const std::string uuid = annotation->asString();
        auto cached = cache->readCollisionShapeAndTransform(uuid);
        if (!cached || !cached->first || !cached->first->getRenderData()) {
            continue;
        }
        // The geometry gets a clone, so the cached shape itself is not attached to this body.
        zanCollide::ShapeRef copy = cached->first->clone();
        copy->setRenderData(cached->first->getRenderData());
        zan::ref_ptr<zanCollide::Geometry> geometry = new zanCollide::Geometry(copy.get(), cached->second);
        mapGeometry(*visual, geometry);
        body.add(geometry.get(), false);
        cache->flagAsConsumed(uuid);
        geometry->setEnableCollisions(false);
        zanOSG::createVisual(geometry.get(), osg_root, 1.0, false, true);
        // This entry makes mapMembersOfType skip the visual, which would otherwise get a second
        // geometry built from its members.
        visual_geometries.insert(visual, geometry);
        return true;
    }
    return false;
}

// Builds, attaches and enters the visuals of type T one by one. A visual that the table already
// holds is skipped and does not count as drawn here, which is why mapBody combines this result
// with what earlier passes returned.
template <typename T, typename Build>
bool KorvoToOsgMapper::mapMembersOfType(const Korvo::Physics3D::Bodies::RigidBody& body, zan::RigidBody& engine_body,
                                        Build build) {
    bool drawn = false;
    for (const auto& visual : body.getValues<T>()) {
        if (visual_geometries.contains(visual)) {
            continue;
        }
        // A geometry without shape is attached and counted as well, so drawn means that a geometry
        // was handed to the viewer, not that something can be seen.
        attachAndDraw(visual, build(*visual), engine_body);
        drawn = true;
    }
    return drawn;
}

void KorvoToOsgMapper::attachAndDraw(const std::shared_ptr<Korvo::Core::Object>& visual,
                                     const zan::ref_ptr<zanCollide::Geometry>& geometry, zan::RigidBody& body) {
    body.add(geometry.get(), false);
    zanOSG::createVisual(geometry.get(), osg_root, 1.0, false, true);
    visual_geometries.insert(visual, geometry);
}

void KorvoToOsgMapper::mapTerrain(const std::shared_ptr<Korvo::Terrain::Terrain>& terrain) {
    auto engine_terrain = korvo_to_zan_mapper->getZanTerrainFor(terrain);
    if (!engine_terrain) {
        SPDLOG_ERROR("zanTerrain not found for korvo terrain named {}", terrain->getName());
        return;
    }
    zan::ref_ptr<zanOSG::TerrainVoxelRenderer> renderer =
        new zanOSG::TerrainVoxelRenderer(engine_terrain.get(), osg_root);
    renderer->setRenderHeights(false, zan::RangeReal(-1.25, 1.25));
    renderer->setRenderSoilParticlesMesh(true);
    korvo_to_zan_mapper->getSimulation()->add(renderer.get(), VISUALS_PRIORITY);
}

zan::ref_ptr<zanCollide::Geometry> KorvoToOsgMapper::mapBox(const Geometries::Box& box) {
    // The engine box takes half extents, hence the factor 0.5: a size of (2, 4, 6) becomes (1, 2,
    // 3).
    return withShape(new zanCollide::Box(KorvoToZanMapper::mapVec3(box.size(), 0.5)), box);
}

zan::ref_ptr<zanCollide::Geometry> KorvoToOsgMapper::mapCylinder(const Geometries::Cylinder& cylinder) {
    return withShape(new zanCollide::Cylinder(cylinder.radius(), cylinder.height()), cylinder);
}

zan::ref_ptr<zanCollide::Geometry> KorvoToOsgMapper::mapSphere(const Geometries::Sphere& sphere) {
    return withShape(new zanCollide::Sphere(sphere.radius()), sphere);
}

zan::ref_ptr<zanCollide::Geometry> KorvoToOsgMapper::mapConvexMesh(const Geometries::ConvexMesh& convex) {
    zan::Vec3Vector vertices;
    for (const auto& vertex : convex.vertices()) {
        vertices.push_back(KorvoToZanMapper::mapVec3(vertex, 1.0));
    }
    zanCollide::ShapeRef shape = zanUtil::ConvexReaderWriter::createConvex(vertices, zan::Matrix3x3(), zan::Vec3());
    // Points that enclose no volume make no shape: the geometry then draws
    // nothing.
    return withShape(shape.get(), convex);
}

zan::ref_ptr<zanCollide::Geometry> KorvoToOsgMapper::mapExternalTriMeshGeometry(
    const Geometries::ExternalTriMeshGeometry& mesh) {
    const std::string path = mesh.path();
    SPDLOG_DEBUG("External obj file path: {}", path);
    // Checked before the file is opened: /meshes/a.obj has a root directory and passes, while
    // meshes/a.obj is reported.
    if (!std::filesystem::path(path).has_root_directory()) {
        const MemberLocation at = locateMember(mesh);
        error_reporter->reportError(Korvo::StringParameterError::create(ZANKorvoError::PathNotAbsolute, at.line,
                                                                        at.column, at.source_id, path));
        return withoutShape();
    }
    // An unset scale leaves the mesh at its own size.
    const zan::Vec3 scale = mesh.scale() ? KorvoToZanMapper::mapVec3(mesh.scale(), 1.0) : zan::Vec3(1, 1, 1);
    // The diagonal scales each axis on its own: a scale of (1, 2, 3) moves the vertex (1, 1, 1) to
    // (1, 2, 3).
    const zan::Matrix3x3 scaling(scale.x(), 0, 0, 0, scale.y(), 0, 0, 0, scale.z());
    std::string reason;
    zanCollide::ShapeRef shape = zanUtil::TrimeshReaderWriter::createTrimesh(
        path, zanUtil::TrimeshReaderWriter::REMOVE_DUPLICATE_VERTICES, scaling, zan::Vec3(), &reason);
    if (!shape) {
        const MemberLocation at = locateMember(mesh);
        // The message joins path and reason, so it names the file even if reason is empty.
        error_reporter->reportError(Korvo::StringParameterError::create(ZANKorvoError::InvalidObjFile, at.line,
                                                                        at.column, at.source_id, path + ": " + reason));
        return withoutShape();
    }
    return withShape(shape.get(), mesh);
}

zan::ref_ptr<zanCollide::Geometry> KorvoToOsgMapper::withShape(zanCollide::Shape* shape,
                                                             const Geometries::Geometry& visual) {
    // A null shape still gives a geometry, so callers need no null check and the visual keeps its
    // name and transform.
    zan::ref_ptr<zanCollide::Geometry> geometry = shape ? new zanCollide::Geometry(shape) : withoutShape();
    mapGeometry(visual, geometry);
    return geometry;
}

void KorvoToOsgMapper::mapGeometry(const Geometries::Geometry& visual,
                                   const zan::ref_ptr<zanCollide::Geometry>& geometry) {
    geometry->setName(KorvoToZanMapper::mapName(visual.getName()));
    // Without a local transform the frame is left alone, so a cached shape keeps the transform
    // that mapCachedShape built the geometry with.
    if (auto transform = visual.local_transform()) {
        KorvoToZanMapper::mapLocalTransform(*geometry->getFrame(), *transform);
    }
    geometry->setEnableCollisions(false);
    // A sensor has no mass: drawing a model must not change how it moves.
    geometry->setSensor(true);
}

}  // namespace KorvoZan
