#include "zanCollide/Trimesh.h"

#include "internal/Ode.h"

#include <spdlog/spdlog.h>

namespace zanCollide {

Trimesh::Trimesh(const zan::Vec3Vector& vertices, const zan::UInt32Vector& indices, const std::string& sourceName,
                 unsigned options)
    : Shape(TRIMESH),
      vertices_(vertices),
      indices_(indices),
      sourceName_(sourceName),
      options_(options),
      valid_(findIndexError(vertices, indices).empty()) {}

Trimesh::Trimesh(const Trimesh& other)
    : Shape(other),
      vertices_(other.vertices_),
      indices_(other.indices_),
      sourceName_(other.sourceName_),
      options_(other.options_),
      valid_(other.valid_) {}

Trimesh::~Trimesh() {
    if (odeData_) dGeomTriMeshDataDestroy(odeData_);
}

std::string Trimesh::findIndexError(const zan::Vec3Vector& vertices, const zan::UInt32Vector& indices) {
    if (vertices.empty() || indices.empty()) return "the mesh has no triangles";
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        if (!zan::isShapePoint(vertices[i])) {
            return "vertex " + std::to_string(i) + " is not finite or lies too far from the origin";
        }
    }
    if (indices.size() % 3 != 0) return "the index count " + std::to_string(indices.size()) + " is not a multiple of 3";
    for (std::size_t i = 0; i < indices.size(); ++i) {
        if (indices[i] >= vertices.size()) {
            return "index " + std::to_string(indices[i]) + " at position " + std::to_string(i) +
                   " is out of range for " + std::to_string(vertices.size()) + " vertices";
        }
    }
    return {};
}

zan::ref_ptr<Shape> Trimesh::clone() const {
    return new Trimesh(*this);
}

zan::Real Trimesh::getVolume() const {
    if (!valid_) return 0;
    zan::Real six = 0;
    for (std::size_t i = 0; i + 2 < indices_.size(); i += 3) {
        const zan::Vec3& a = vertices_[indices_[i]];
        const zan::Vec3& b = vertices_[indices_[i + 1]];
        const zan::Vec3& c = vertices_[indices_[i + 2]];
        six += a * (b ^ c);
    }
    return six / 6;
}

dxTriMeshData* Trimesh::getOdeData() const {
    if (!odeData_) {
        zan::Internal::ensureOde();
        odeData_ = dGeomTriMeshDataCreate();
        // ODE's tree of a single triangle finds nothing against another
        // mesh: such a mesh is given to ODE with its triangle twice.
        if (indices_.size() == 3) odeIndices_ = {indices_[0], indices_[1], indices_[2], indices_[0], indices_[1], indices_[2]};
        const zan::UInt32Vector& indices = odeIndices_.empty() ? indices_ : odeIndices_;
        dGeomTriMeshDataBuildDouble(odeData_, vertices_.data(), int(sizeof(zan::Vec3)), int(vertices_.size()),
                                    indices.data(), int(indices.size()), int(3 * sizeof(zan::UInt32)));
        // The capsule collider reads the concave edges and the convex one the
        // face angles; without them ODE's colliders fail on such pairs.
        dGeomTriMeshDataPreprocess2(
            odeData_, (1U << dTRIDATAPREPROCESS_BUILD_CONCAVE_EDGES) | (1U << dTRIDATAPREPROCESS_BUILD_FACE_ANGLES),
            nullptr);
    }
    return odeData_;
}

dxGeom* Trimesh::createOdeGeom() const {
    if (!valid_) {
        SPDLOG_ERROR("Triangle mesh {} is invalid and takes no part in collisions", getUuid().str());
        return nullptr;
    }
    return dCreateTriMesh(nullptr, getOdeData(), nullptr, nullptr, nullptr);
}

bool Trimesh::computeMass(dMass& mass, zan::Real density) const {
    zan::Real volume = getVolume();
    if (!valid_ || volume == 0) return false;
    dGeomID geom = dCreateTriMesh(nullptr, getOdeData(), nullptr, nullptr, nullptr);
    dMassSetTrimesh(&mass, density, geom);
    dGeomDestroy(geom);
    if (volume < 0) {
        // A mesh wound inside out still has the mass of the volume it holds.
        mass.mass = -mass.mass;
        for (dReal& e : mass.I) e = -e;
    }
    return mass.mass > 0;
}

} // namespace zanCollide
