#pragma once
// A convex polyhedron: the triangles of its hull, counter-clockwise seen from
// outside. It is a mesh (type code 7) that collides as ODE's convex shape.
// zanUtil::ConvexReaderWriter builds one from a point cloud.

#include "zanCollide/Trimesh.h"

namespace zanCollide {

class Convex : public Trimesh {
public:
    Convex(const zan::Vec3Vector& hullVertices, const zan::UInt32Vector& hullTriangles);

    const char* getTypeName() const override { return "Convex"; }
    zan::ref_ptr<Shape> clone() const override;
    dxGeom* createOdeGeom() const override;

protected:
    Convex(const Convex& other);
    ~Convex() override;

private:
    void buildOdeArrays();

    // ODE's convex refers to these arrays without copying them.
    std::vector<double> planes_;
    std::vector<double> points_;
    std::vector<unsigned> polygons_;
};

} // namespace zanCollide
