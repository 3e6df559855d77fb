#pragma once
// Scene-graph nodes that draw engine shapes. A shape with render data is
// drawn from it, in the render data's colour; any other shape from its own
// form (box, sphere, cylinder, capsule, triangle mesh, convex, height field,
// composite) in the builder's colour. Meshes are drawn flat-shaded.

#include <osg/Geometry>
#include <osg/Node>
#include <osg/Vec4>
#include <osg/ref_ptr>

#include <cstddef>
#include <functional>

#include "zan/Vec3.h"
#include "zanCollide/Shape.h"

namespace zanOSG {

class ShapeNodeBuilder {
public:
    // detailRatio scales how finely round shapes are tessellated (1 is the
    // default fineness).
    ShapeNodeBuilder(double detailRatio, const osg::Vec4& color);

    // The shape placed by its local transform, in the coordinates of what
    // holds it; null for a shape that has nothing to draw.
    osg::ref_ptr<osg::Node> build(const zanCollide::Shape& shape) const;

    // One flat-shaded triangle per three indices; triangles with an index
    // outside the vertices are left out.
    static osg::ref_ptr<osg::Geometry> triangles(const zan::Vec3Vector& vertices, const zan::UInt32Vector& indices,
                                                 const osg::Vec4& color);
    // A grid of countX x countY points in the xy plane, centred on the
    // origin, point (i, j) at height height(i, j); empty for fewer than
    // 2 x 2 points.
    static osg::ref_ptr<osg::Geometry> grid(std::size_t countX, std::size_t countY, double spacing,
                                            const std::function<double(std::size_t, std::size_t)>& height,
                                            const osg::Vec4& color);

private:
    osg::ref_ptr<osg::Node> buildForm(const zanCollide::Shape& shape) const;

    double detailRatio_;
    osg::Vec4 color_;
};

} // namespace zanOSG
