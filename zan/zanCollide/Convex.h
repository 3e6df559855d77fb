#pragma once
// A convex polyhedron: the triangles of its hull, counter-clockwise seen from
// outside. It is a mesh (type code 7) and collides as ODE's triangle mesh
// of its hull: ODE's own convex shape touches other shapes at one point per
// pair, so that a body rests on it unsteadily and wanders. zanUtil::
// ConvexReaderWriter builds one from a point cloud.

#include "zanCollide/Trimesh.h"

namespace zanCollide {

class Convex : public Trimesh {
public:
    Convex(const zan::Vec3Vector& hullVertices, const zan::UInt32Vector& hullTriangles);

    const char* getTypeName() const override { return "Convex"; }
    zan::ref_ptr<Shape> clone() const override;

protected:
    Convex(const Convex& other);
    ~Convex() override;
};

} // namespace zanCollide
