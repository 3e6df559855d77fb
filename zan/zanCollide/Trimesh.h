#pragma once
// A triangle mesh: vertices and three indices per triangle, counter-clockwise
// seen from outside. A mesh whose indices do not fit its vertices, or with a
// vertex that is not finite or lies farther than MaxLength along an axis,
// is invalid and collides with nothing; the mesh readers refuse to make one.

#include "zan/Vec3.h"
#include "zanCollide/Shape.h"

#include <string>

namespace zanCollide {

class Trimesh : public Shape {
public:
    Trimesh(const zan::Vec3Vector& vertices, const zan::UInt32Vector& indices,
            const std::string& sourceName = std::string(), unsigned options = 0);

    // Empty when the vertices are usable and the indices make triangles of
    // them, else what is wrong with them.
    static std::string findIndexError(const zan::Vec3Vector& vertices, const zan::UInt32Vector& indices);
    bool isValid() const { return valid_; }

    const zan::Vec3Vector& getVertices() const { return vertices_; }
    const zan::UInt32Vector& getIndices() const { return indices_; }
    std::size_t getNumTriangles() const { return indices_.size() / 3; }
    // The file the mesh was read from, if any, and the reader's options.
    const std::string& getSourceName() const { return sourceName_; }
    unsigned getOptions() const { return options_; }

    const char* getTypeName() const override { return "Trimesh"; }
    zan::ref_ptr<Shape> clone() const override;
    // Enclosed volume of a closed mesh; 0 for an invalid one.
    zan::Real getVolume() const override;
    dxGeom* createOdeGeom() const override;
    bool computeMass(dMass& mass, zan::Real density) const override;

protected:
    Trimesh(const Trimesh& other);
    ~Trimesh() override;

    // Null when ODE refuses the mesh (logged); it then collides with nothing.
    dxTriMeshData* getOdeData() const;

private:
    zan::Vec3Vector vertices_;
    zan::UInt32Vector indices_;
    std::string sourceName_;
    unsigned options_;
    bool valid_;
    void buildOdeLists() const;

    mutable dxTriMeshData* odeData_ = nullptr;
    mutable bool odeRefused_ = false;
    // What ODE reads, which it does not copy: the used vertices and the
    // triangles renumbered onto them.
    mutable zan::Vec3Vector odeVertices_;
    mutable zan::UInt32Vector odeIndices_;
};

} // namespace zanCollide
