// Collision shapes: one engine shape per kind of model contact geometry,
// wrapped in a new engine geometry with the geometry's common settings. A
// size or pose the engine cannot take is reported and gives no geometry.
// The mesh kinds report what cannot be built, and why, and still return a
// geometry, without shape, so that mapping goes on.

#include <cstdint>
#include <filesystem>

#include <spdlog/spdlog.h>

#include "bundles/Math/Math.h"
#include "bundles/Physics3D/Physics3D.h"
#include "korvo.zan/mapping/KorvoToZanMapper.h"
#include "korvo.zan/ZANKorvoError.h"
#include "zanCollide/Box.h"
#include "zanCollide/Capsule.h"
#include "zanCollide/Cylinder.h"
#include "zanCollide/Sphere.h"
#include "zanCollide/Trimesh.h"
#include "zanUtil/ConvexReaderWriter.h"
#include "zanUtil/TrimeshReaderWriter.h"

namespace KorvoZan {

namespace {

namespace Charges = Korvo::Physics3D::Charges;

zan::Vec3Vector mapVertices(const std::vector<std::shared_ptr<Korvo::Math::Vec3>>& vertices) {
    zan::Vec3Vector result;
    result.reserve(vertices.size());
    for (const auto& vertex : vertices) {
        result.push_back(KorvoToZanMapper::mapVec3(vertex, 1.0));
    }
    return result;
}

}  // namespace

zanCollide::GeometryRef KorvoToZanMapper::finishGeometry(zanCollide::Shape* shape,
                                                         const Charges::ContactGeometry& geometry) {
    zanCollide::GeometryRef engineGeometry =
        shape ? new zanCollide::Geometry(shape) : new zanCollide::Geometry(zan::Name());
    mapGeometry(geometry, engineGeometry);
    return engineGeometry;
}

zanCollide::GeometryRef KorvoToZanMapper::mapBox(const Charges::Box& box) {
    if (!checkPose(box, "local_transform", box.local_transform()) || !checkLengths(box, "size", box.size())) {
        return nullptr;
    }
    zanCollide::ShapeRef shape = new zanCollide::Box(mapVec3(box.size(), 0.5));
    return finishGeometry(shape.get(), box);
}

zanCollide::GeometryRef KorvoToZanMapper::mapCylinder(const Charges::Cylinder& cylinder) {
    if (!checkPose(cylinder, "local_transform", cylinder.local_transform()) ||
        !checkLength(cylinder, "radius", cylinder.radius()) || !checkLength(cylinder, "height", cylinder.height())) {
        return nullptr;
    }
    zanCollide::ShapeRef shape = new zanCollide::Cylinder(cylinder.radius(), cylinder.height());
    return finishGeometry(shape.get(), cylinder);
}

zanCollide::GeometryRef KorvoToZanMapper::mapCapsule(const Charges::Capsule& capsule) {
    // A capsule of no height is a sphere.
    if (!checkPose(capsule, "local_transform", capsule.local_transform()) ||
        !checkLength(capsule, "radius", capsule.radius()) ||
        (capsule.height() != 0 && !checkLength(capsule, "height", capsule.height()))) {
        return nullptr;
    }
    zanCollide::ShapeRef shape = new zanCollide::Capsule(capsule.radius(), capsule.height());
    return finishGeometry(shape.get(), capsule);
}

zanCollide::GeometryRef KorvoToZanMapper::mapSphere(const Charges::Sphere& sphere) {
    if (!checkPose(sphere, "local_transform", sphere.local_transform()) ||
        !checkLength(sphere, "radius", sphere.radius())) {
        return nullptr;
    }
    zanCollide::ShapeRef shape = new zanCollide::Sphere(sphere.radius());
    return finishGeometry(shape.get(), sphere);
}

zanCollide::GeometryRef KorvoToZanMapper::mapConvex(const Charges::ConvexMesh& convex) {
    if (!checkPose(convex, "local_transform", convex.local_transform())) {
        return nullptr;
    }
    std::string error;
    zanCollide::ShapeRef shape = zanUtil::ConvexReaderWriter::createConvex(
        mapVertices(convex.vertices()), zan::Matrix3x3(), zan::Vec3(), &error);
    // Points that enclose no volume make no convex shape: reported like a
    // triangle mesh that cannot be built, rather than passed over in silence.
    if (!shape) {
        reportAtMember(ZANKorvoError::InvalidTriMesh, convex, convex.getName() + ": " + error);
    }
    return finishGeometry(shape.get(), convex);
}

zanCollide::GeometryRef KorvoToZanMapper::mapTriMesh(const Charges::TriMesh& mesh) {
    if (!checkPose(mesh, "local_transform", mesh.local_transform())) {
        return nullptr;
    }
    zan::UInt32Vector indices;
    for (std::int64_t index : mesh.indices()) {
        // The low 32 bits, so -1 reaches the engine as 2^32 - 1.
        indices.push_back(static_cast<zan::UInt32>(static_cast<std::uint64_t>(index)));
    }
    const zan::Vec3Vector vertices = mapVertices(mesh.vertices());
    zanCollide::ShapeRef shape = zanUtil::TrimeshReaderWriter::createTrimesh(
        vertices, indices, zanUtil::TrimeshReaderWriter::REMOVE_DUPLICATE_VERTICES, zan::Matrix3x3(), zan::Vec3());
    if (!shape) {
        reportAtMember(ZANKorvoError::InvalidTriMesh, mesh,
                       mesh.getName() + ": " + zanCollide::Trimesh::findIndexError(vertices, indices));
    }
    return finishGeometry(shape.get(), mesh);
}

zanCollide::GeometryRef KorvoToZanMapper::mapExternalTriMeshGeometry(const Charges::ExternalTriMeshGeometry& mesh) {
    const std::string path = mesh.path();
    SPDLOG_DEBUG("External obj file path: {}", path);
    if (!std::filesystem::path(path).has_root_directory()) {
        reportAtMember(ZANKorvoError::PathNotAbsolute, mesh, path);
        return finishGeometry(nullptr, mesh);
    }
    // An unset scale leaves the mesh at its own size.
    if (!checkPose(mesh, "local_transform", mesh.local_transform()) ||
        (mesh.scale() && !checkLengths(mesh, "scale", mesh.scale()))) {
        return nullptr;
    }
    zan::Vec3 scale = mesh.scale() ? mapVec3(mesh.scale(), 1.0) : zan::Vec3(1, 1, 1);
    zan::Matrix3x3 scaling(scale.x(), 0, 0, 0, scale.y(), 0, 0, 0, scale.z());
    std::string reason;
    zanCollide::ShapeRef shape = zanUtil::TrimeshReaderWriter::createTrimesh(
        path, zanUtil::TrimeshReaderWriter::REMOVE_DUPLICATE_VERTICES, scaling, zan::Vec3(), &reason);
    if (!shape) {
        reportAtMember(ZANKorvoError::InvalidObjFile, mesh, path + ": " + reason, missingMeshNote(mesh, path));
    }
    return finishGeometry(shape.get(), mesh);
}

}  // namespace KorvoZan
