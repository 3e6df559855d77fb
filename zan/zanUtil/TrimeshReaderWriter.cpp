#include "zanUtil/TrimeshReaderWriter.h"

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
                                        const zan::Vec3& translation, const std::string& sourceName) {
    std::string error = zanCollide::Trimesh::findIndexError(vertices, indices);
    if (!error.empty()) {
        SPDLOG_ERROR("Cannot build a triangle mesh: {}", error);
        return nullptr;
    }
    zan::Vec3Vector placed;
    placed.reserve(vertices.size());
    for (const zan::Vec3& v : vertices) placed.push_back(v * transform + translation);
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
                                                                     const zan::Vec3& translation) {
    zan::Internal::ObjMesh mesh;
    std::string error;
    if (!zan::Internal::readObjFile(filename, mesh, error)) {
        SPDLOG_ERROR("Cannot read OBJ file {}: {}", filename, error);
        return nullptr;
    }
    return build(mesh.vertices, mesh.indices, options, transform, translation, filename);
}

bool TrimeshReaderWriter::exportTrimesh(const zanCollide::Trimesh* trimesh, const std::string& filename) {
    if (!trimesh) {
        SPDLOG_ERROR("No triangle mesh to write to {}", filename);
        return false;
    }
    std::string error;
    if (!zan::Internal::writeObjFile(filename, trimesh->getVertices(), trimesh->getIndices(), error)) {
        SPDLOG_ERROR("Cannot write OBJ file {}: {}", filename, error);
        return false;
    }
    return true;
}

} // namespace zanUtil
