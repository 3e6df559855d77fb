/*
 * Turns a shape into a small subgraph: a transform holding the shape's local placement, over
 * geodes with the drawables. build() chooses between render data and the shape's own form, and
 * buildForm() picks the form by the shape's dynamic type. A composite sends its children back
 * through build(), so the two methods recurse together and placements nest. The static mesh
 * functions use no builder state and take their colour as an argument, which lets other code draw
 * grids with them.
 */
#include "zanOSG/ShapeNodeBuilder.h"

#include <osg/Geode>
#include <osg/MatrixTransform>
#include <osg/Shape>
#include <osg/ShapeDrawable>

#include "zanCollide/Box.h"
#include "zanCollide/Capsule.h"
#include "zanCollide/CompositeShape.h"
#include "zanCollide/Cylinder.h"
#include "zanCollide/HeightField.h"
#include "zanCollide/Sphere.h"
#include "zanCollide/Trimesh.h"
#include "zanOSG/OsgConversions.h"

namespace zanOSG {

namespace {

osg::ref_ptr<osg::Geode> inGeode(osg::Drawable* drawable) {
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(drawable);
    return geode;
}

// Cylinders and capsules run along y in the engine and along z in
// OpenSceneGraph.
const osg::Quat Z_TO_Y(-osg::PI_2, osg::X_AXIS);

} // namespace

ShapeNodeBuilder::ShapeNodeBuilder(double detailRatio, const osg::Vec4& color)
    : detailRatio_(detailRatio), color_(color) {}

// The form is made first, in the shape's own coordinates, and then put under a transform. When
// there is no form, no empty transform is returned, so callers must test for null.
osg::ref_ptr<osg::Node> ShapeNodeBuilder::build(const zanCollide::Shape& shape) const {
    osg::ref_ptr<osg::Node> form;
    const zanCollide::RenderData* renderData = shape.getRenderData();
    // Render data without indices has no triangles to draw, so such a shape falls back to its own
    // form.
    if (renderData && !renderData->getIndexArray().empty()) {
        form = inGeode(triangles(renderData->getVertexArray(), renderData->getIndexArray(),
                                 Internal::toOsgColor(renderData->getColor()))
                           .get());
    } else {
        form = buildForm(shape);
    }
    if (!form) {
        return nullptr;
    }
    osg::ref_ptr<osg::MatrixTransform> placed = new osg::MatrixTransform(Internal::toOsg(shape.getLocalTransform()));
    placed->addChild(form.get());
    return placed;
}

// Tries each known shape type in turn and returns the first match, without the local transform,
// which build() adds. A type that matches none gives null.
osg::ref_ptr<osg::Node> ShapeNodeBuilder::buildForm(const zanCollide::Shape& shape) const {
    osg::ref_ptr<osg::TessellationHints> hints = new osg::TessellationHints;
    hints->setDetailRatio(float(detailRatio_));
    auto drawn = [&](osg::Shape* form) {
        osg::ref_ptr<osg::ShapeDrawable> drawable = new osg::ShapeDrawable(form, hints.get());
        drawable->setColor(color_);
        return osg::ref_ptr<osg::Node>(inGeode(drawable.get()));
    };
    if (auto box = dynamic_cast<const zanCollide::Box*>(&shape)) {
        // The engine keeps half extents while osg::Box takes full side lengths: half extents (1,
        // 2, 3) make a box of 2 x 4 x 6.
        const osg::Vec3d size = Internal::toOsg(box->getHalfExtents()) * 2.0;
        return drawn(new osg::Box(osg::Vec3(), float(size.x()), float(size.y()), float(size.z())));
    }
    if (auto sphere = dynamic_cast<const zanCollide::Sphere*>(&shape)) {
        return drawn(new osg::Sphere(osg::Vec3(), float(sphere->getRadius())));
    }
    if (auto cylinder = dynamic_cast<const zanCollide::Cylinder*>(&shape)) {
        osg::ref_ptr<osg::Cylinder> form =
            new osg::Cylinder(osg::Vec3(), float(cylinder->getRadius()), float(cylinder->getHeight()));
        // A turn of -90 degrees about x carries +z to +y, so the form's axis lies along the
        // engine's.
        form->setRotation(Z_TO_Y);
        return drawn(form.get());
    }
    if (auto capsule = dynamic_cast<const zanCollide::Capsule*>(&shape)) {
        osg::ref_ptr<osg::Capsule> form =
            new osg::Capsule(osg::Vec3(), float(capsule->getRadius()), float(capsule->getHeight()));
        form->setRotation(Z_TO_Y);
        return drawn(form.get());
    }
    if (auto mesh = dynamic_cast<const zanCollide::Trimesh*>(&shape)) {
        return inGeode(triangles(mesh->getVertices(), mesh->getIndices(), color_).get());
    }
    if (auto field = dynamic_cast<const zanCollide::HeightField*>(&shape)) {
        return inGeode(grid(field->getCountX(), field->getCountY(), field->getSpacing(),
                            [field](std::size_t i, std::size_t j) { return field->getHeight(i, j); }, color_)
                           .get());
    }
    if (auto composite = dynamic_cast<const zanCollide::CompositeShape*>(&shape)) {
        osg::ref_ptr<osg::Group> group = new osg::Group;
        for (const auto& child : composite->getChildren()) {
            // Going through build() gives each child its own local transform below the
            // composite's. Children with nothing to draw are skipped, so the group may be empty,
            // but it is not null.
            if (osg::ref_ptr<osg::Node> node = build(*child)) {
                group->addChild(node.get());
            }
        }
        return group;
    }
    return nullptr;
}

// Corners are copied out per triangle instead of shared, because each one carries its face's
// normal; a shared vertex could hold just one normal and the edges would look smooth.
osg::ref_ptr<osg::Geometry> ShapeNodeBuilder::triangles(const zan::Vec3Vector& vertices,
                                                        const zan::UInt32Vector& indices, const osg::Vec4& color) {
    osg::ref_ptr<osg::Vec3Array> corners = new osg::Vec3Array;
    osg::ref_ptr<osg::Vec3Array> normals = new osg::Vec3Array;
    // Testing t + 2 drops an incomplete triangle at the end and stays correct for an empty list,
    // where size() - 2 would wrap. Seven indices give two triangles, at t = 0 and t = 3.
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        if (indices[t] >= vertices.size() || indices[t + 1] >= vertices.size() || indices[t + 2] >= vertices.size()) {
            continue;
        }
        const osg::Vec3 a = Internal::toOsg(vertices[indices[t]]);
        const osg::Vec3 b = Internal::toOsg(vertices[indices[t + 1]]);
        const osg::Vec3 c = Internal::toOsg(vertices[indices[t + 2]]);
        // The normal points to the side from which a, b, c run counterclockwise: (0,0,0), (1,0,0),
        // (0,1,0) give (0,0,1).
        osg::Vec3 normal = (b - a) ^ (c - a);
        normal.normalize();
        for (const osg::Vec3& corner : {a, b, c}) {
            corners->push_back(corner);
            normals->push_back(normal);
        }
    }
    osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
    geometry->setVertexArray(corners.get());
    geometry->setNormalArray(normals.get(), osg::Array::BIND_PER_VERTEX);
    // A single colour, copied into the array and bound to the whole geometry.
    osg::ref_ptr<osg::Vec4Array> colors = new osg::Vec4Array(1, &color);
    geometry->setColorArray(colors.get(), osg::Array::BIND_OVERALL);
    geometry->addPrimitiveSet(new osg::DrawArrays(GL_TRIANGLES, 0, GLsizei(corners->size())));
    return geometry;
}

osg::ref_ptr<osg::Geometry> ShapeNodeBuilder::grid(std::size_t countX, std::size_t countY, double spacing,
                                                   const std::function<double(std::size_t, std::size_t)>& height,
                                                   const osg::Vec4& color) {
    osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
    // Fewer than two points a side make no cell. Returning here also keeps countX - 1 and countY -
    // 1 below from wrapping at zero.
    if (countX < 2 || countY < 2) {
        return geometry;
    }
    osg::ref_ptr<osg::Vec3Array> points = new osg::Vec3Array;
    osg::ref_ptr<osg::Vec3Array> normals = new osg::Vec3Array;
    // Indices become doubles before the subtraction, since unsigned values would wrap left of the
    // centre. With 5 points at spacing 0.5, x runs from -1 to 1.
    auto at = [&](std::size_t i, std::size_t j) {
        return osg::Vec3((double(i) - double(countX - 1) / 2.0) * spacing,
                         (double(j) - double(countY - 1) / 2.0) * spacing, height(i, j));
    };
    // Points go in row by row with i running fastest. The cell indices below count on this order,
    // and so do callers that attach one colour per point.
    for (std::size_t j = 0; j < countY; ++j) {
        for (std::size_t i = 0; i < countX; ++i) {
            points->push_back(at(i, j));
            // Central differences, one-sided at the border.
            const osg::Vec3 dx = at(std::min(i + 1, countX - 1), j) - at(i > 0 ? i - 1 : 0, j);
            const osg::Vec3 dy = at(i, std::min(j + 1, countY - 1)) - at(i, j > 0 ? j - 1 : 0);
            // dx runs towards +x and dy towards +y, so for a positive spacing the normal points
            // up. The differences span two cells inside and one at the border, but need no
            // division because normalizing drops the length.
            osg::Vec3 normal = dx ^ dy;
            normal.normalize();
            normals->push_back(normal);
        }
    }
    osg::ref_ptr<osg::DrawElementsUInt> cells = new osg::DrawElementsUInt(GL_TRIANGLES);
    for (std::size_t j = 0; j + 1 < countY; ++j) {
        for (std::size_t i = 0; i + 1 < countX; ++i) {
            const unsigned corner = unsigned(j * countX + i);
            const unsigned right = corner + 1;
            const unsigned up = corner + unsigned(countX);
            // Two triangles per cell, both counterclockwise seen from above. With countX = 3, the
            // cell at i = 1, j = 0 has corner 1, right 2 and up 4, giving (1, 2, 5) and (1, 5, 4).
            for (unsigned index : {corner, right, up + 1, corner, up + 1, up}) {
                cells->push_back(index);
            }
        }
    }
    geometry->setVertexArray(points.get());
    geometry->setNormalArray(normals.get(), osg::Array::BIND_PER_VERTEX);
    osg::ref_ptr<osg::Vec4Array> colors = new osg::Vec4Array(1, &color);
    geometry->setColorArray(colors.get(), osg::Array::BIND_OVERALL);
    geometry->addPrimitiveSet(cells.get());
    return geometry;
}

} // namespace zanOSG
