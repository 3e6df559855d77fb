/*
 * Builds and clones a hull as a triangle mesh, leaving its geometry, volume and mass to Trimesh.
 */
#include "zanCollide/Convex.h"

namespace zanCollide {

Convex::Convex(const zan::Vec3Vector& hullVertices, const zan::UInt32Vector& hullTriangles)
    : Trimesh(hullVertices, hullTriangles) {}

Convex::Convex(const Convex& other) : Trimesh(other) {}

Convex::~Convex() = default;

zan::ref_ptr<Shape> Convex::clone() const {
    return new Convex(*this);
}

} // namespace zanCollide
