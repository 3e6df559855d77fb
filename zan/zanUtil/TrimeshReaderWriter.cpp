#include "zanUtil/TrimeshReaderWriter.h"

#include "internal/MeshFile.h"
#include "internal/ObjFile.h"

#include <spdlog/spdlog.h>

#include <map>

namespace zanUtil {
namespace {

void removeDuplicateVertices(zan::Vec3Vector& vertices, zan::UInt32Vector& indices) {
    std::map<zan::Vec3, zan::UInt32> first;
    zan::Vec3Vector unique;
    zan::UInt32Vector renumber(vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        auto [it, added] = first.emplace(vertices[i], zan::UInt32(unique.size()));
        if (added) unique.push_back(vertices[i]);
        renumber[i] = it->second;
    }
    for (zan::UInt32& index : indices) index = renumber[index];
    vertices = std::move(unique);
}

zan::ref_ptr<zanCollide::Trimesh> build(const zan::Vec3Vector& vertices, const zan::UInt32Vector& indices,
                                        unsigned options, const zan::Matrix3x3& transform,
                                        const zan::Vec3& translation, const std::string& sourceName,
                                        std::string* reason = nullptr) {
    zan::Vec3Vector placed;
    placed.reserve(vertices.size());
    for (const zan::Vec3& v : vertices) placed.push_back(v * transform + translation);
    // Checked as placed: a scale can carry a vertex out of the engine's reach.
    std::string error = zanCollide::Trimesh::findIndexError(placed, indices);
    if (!error.empty()) {
        SPDLOG_ERROR("Cannot build a triangle mesh: {}", error);
        if (reason) *reason = error;
        return nullptr;
    }
    zan::UInt32Vector triangles = indices;
    if (options & TrimeshReaderWriter::REMOVE_DUPLICATE_VERTICES) removeDuplicateVertices(placed, triangles);
    return new zanCollide::Trimesh(placed, triangles, sourceName, options);
}

} // namespace

zan::ref_ptr<zanCollide::Trimesh> TrimeshReaderWriter::createTrimesh(const zan::Vec3Vector& vertices,
                                                                     const zan::UInt32Vector& indices,
                                                                     unsigned options,
                                                                     const zan::Matrix3x3& transform,
                                                                     const zan::Vec3& translation) {
    return build(vertices, indices, options, transform, translation, std::string());
}

zan::ref_ptr<zanCollide::Trimesh> TrimeshReaderWriter::createTrimesh(const zan::Vec3Vector* vertices,
                                                                     const zan::UInt32Vector* indices,
                                                                     unsigned options,
                                                                     const zan::Matrix3x3& transform,
                                                                     const zan::Vec3& translation) {
    if (!vertices || !indices) {
        SPDLOG_ERROR("Cannot build a triangle mesh without vertices and indices");
        return nullptr;
    }
    return createTrimesh(*vertices, *indices, options, transform, translation);
}

zan::ref_ptr<zanCollide::Trimesh> TrimeshReaderWriter::createTrimesh(const std::string& filename, unsigned options,
                                                                     const zan::Matrix3x3& transform,
                                                                     const zan::Vec3& translation,
                                                                     std::string* error) {
    zan::Internal::MeshTriangles mesh;
    std::string reason;
    if (!zan::Internal::readMeshFile(filename, mesh, reason)) {
        SPDLOG_ERROR("Cannot read mesh file {}: {}", filename, reason);
        if (error) *error = reason;
        return nullptr;
    }
    return build(mesh.vertices, mesh.indices, options, transform, translation, filename, error);
}

bool TrimeshReaderWriter::exportTrimesh(const zanCollide::Trimesh* trimesh, const std::string& filename,
                                        std::string* error) {
    std::string reason = "there is no triangle mesh to write";
    if (trimesh && zan::Internal::writeObjFile(filename, trimesh->getVertices(), trimesh->getIndices(), reason)) {
        return true;
    }
    SPDLOG_ERROR("Cannot write OBJ file {}: {}", filename, reason);
    if (error) *error = reason;
    return false;
}

} // namespace zanUtil
