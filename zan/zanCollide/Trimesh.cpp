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

// ODE's collider takes no vertex that no triangle uses (its preprocessing
// wants at most three vertices per triangle), and finds nothing in a tree of
// a single triangle: it is given the used vertices only, renumbered, and a
// lone triangle twice.
void Trimesh::buildOdeLists() const {
    std::vector<zan::UInt32> renumbered(vertices_.size(), ~zan::UInt32(0));
    odeVertices_.clear();
    odeIndices_.clear();
    odeIndices_.reserve(indices_.size() == 3 ? 6 : indices_.size());
    for (zan::UInt32 index : indices_) {
        if (renumbered[index] == ~zan::UInt32(0)) {
            renumbered[index] = zan::UInt32(odeVertices_.size());
            odeVertices_.push_back(vertices_[index]);
        }
        odeIndices_.push_back(renumbered[index]);
    }
    if (odeIndices_.size() == 3) odeIndices_.insert(odeIndices_.end(), {odeIndices_[0], odeIndices_[1], odeIndices_[2]});
}

dxTriMeshData* Trimesh::getOdeData() const {
    if (odeData_) return odeData_;
    zan::Internal::ensureOde();
    buildOdeLists();
    odeData_ = dGeomTriMeshDataCreate();
    try {
        dGeomTriMeshDataBuildDouble(odeData_, odeVertices_.data(), int(sizeof(zan::Vec3)), int(odeVertices_.size()),
                                    odeIndices_.data(), int(odeIndices_.size()), int(3 * sizeof(zan::UInt32)));
        // The capsule collider reads the concave edges and the convex one the
        // face angles; without them ODE's colliders fail on such pairs.
        dGeomTriMeshDataPreprocess2(
            odeData_, (1U << dTRIDATAPREPROCESS_BUILD_CONCAVE_EDGES) | (1U << dTRIDATAPREPROCESS_BUILD_FACE_ANGLES),
            nullptr);
    } catch (const zan::Internal::OdeError&) {
        // Logged where ODE raised it; the mesh then collides with nothing.
        dGeomTriMeshDataDestroy(odeData_);
        odeData_ = nullptr;
        odeRefused_ = true;
    }
    return odeData_;
}

dxGeom* Trimesh::createOdeGeom() const {
    if (!valid_ || odeRefused_) {
        SPDLOG_ERROR("Triangle mesh {} is invalid and takes no part in collisions", getUuid().str());
        return nullptr;
    }
    dxTriMeshData* data = getOdeData();
    if (!data) {
        SPDLOG_ERROR("Triangle mesh {} is refused by the collider and takes no part in collisions", getUuid().str());
        return nullptr;
    }
    return dCreateTriMesh(nullptr, data, nullptr, nullptr, nullptr);
}

bool Trimesh::computeMass(dMass& mass, zan::Real density) const {
    zan::Real volume = getVolume();
    if (!valid_ || volume == 0 || odeRefused_ || !getOdeData()) return false;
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
