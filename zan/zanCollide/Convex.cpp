#include "zanCollide/Convex.h"

#include "internal/Ode.h"

namespace zanCollide {

Convex::Convex(const zan::Vec3Vector& hullVertices, const zan::UInt32Vector& hullTriangles)
    : Trimesh(hullVertices, hullTriangles) {
    buildOdeArrays();
}

Convex::Convex(const Convex& other) : Trimesh(other) {
    buildOdeArrays();
}

Convex::~Convex() = default;

void Convex::buildOdeArrays() {
    const zan::Vec3Vector& v = getVertices();
    const zan::UInt32Vector& t = getIndices();
    for (const zan::Vec3& p : v) points_.insert(points_.end(), {p[0], p[1], p[2]});
    for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
        zan::Vec3 n = ((v[t[i + 1]] - v[t[i]]) ^ (v[t[i + 2]] - v[t[i]])).normal();
        planes_.insert(planes_.end(), {n[0], n[1], n[2], n * v[t[i]]});
        polygons_.insert(polygons_.end(), {3u, t[i], t[i + 1], t[i + 2]});
    }
}

zan::ref_ptr<Shape> Convex::clone() const {
    return new Convex(*this);
}

dxGeom* Convex::createOdeGeom() const {
    if (!isValid()) return Trimesh::createOdeGeom();
    zan::Internal::ensureOde();
    return dCreateConvex(nullptr, planes_.data(), unsigned(planes_.size() / 4), points_.data(),
                         unsigned(points_.size() / 3), polygons_.data());
}

} // namespace zanCollide
