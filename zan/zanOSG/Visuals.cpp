/*
 * Builds scene nodes for collision geometries and bodies. The geometry overload wraps the drawn
 * shape, and axes if wanted, in a GeometryVisual; the body overload calls it for each geometry and
 * gathers the results in a named group. Both return raw pointers to nodes that the root keeps
 * alive, so a caller that may outlive the root's hold needs its own reference.
 */
#include "zanOSG/Visuals.h"

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/LineWidth>

#include <array>
#include <functional>
#include <string>

#include "zanOSG/GeometryVisual.h"
#include "zanOSG/ShapeNodeBuilder.h"
#include "zanOSG/TrimeshVisualUpdater.h"

namespace zanOSG {

namespace {

// Soft colours; a body keeps its colour across reloads because it is
// chosen by the body's name.
const std::array<osg::Vec4, 6> PALETTE = {
    osg::Vec4(0.80f, 0.80f, 0.78f, 1.0f), osg::Vec4(0.95f, 0.65f, 0.30f, 1.0f),
    osg::Vec4(0.45f, 0.70f, 0.95f, 1.0f), osg::Vec4(0.55f, 0.85f, 0.45f, 1.0f),
    osg::Vec4(0.90f, 0.50f, 0.55f, 1.0f), osg::Vec4(0.80f, 0.70f, 0.95f, 1.0f),
};

// Geometries of one body share a colour because the body's name is hashed; a geometry without a
// body uses its own name. A hash of 15 picks entry 15 % 6 = 3, the green one.
osg::Vec4 colorFor(const zanCollide::Geometry& geometry) {
    const zan::RigidBody* body = geometry.getRigidBody();
    const std::string& key = body ? body->getName().str() : geometry.getName().str();
    return PALETTE[std::hash<std::string>()(key) % PALETTE.size()];
}

// The geometry's x, y and z axes as red, green and blue lines, unlit.
osg::ref_ptr<osg::Geode> axes(double length) {
    osg::ref_ptr<osg::Geometry> lines = new osg::Geometry;
    osg::ref_ptr<osg::Vec3Array> points = new osg::Vec3Array;
    osg::ref_ptr<osg::Vec4Array> colors = new osg::Vec4Array;
    const std::array<osg::Vec3, 3> directions = {osg::X_AXIS, osg::Y_AXIS, osg::Z_AXIS};
    for (std::size_t axis = 0; axis < 3; ++axis) {
        osg::Vec4 color(0, 0, 0, 1);
        // The axis index doubles as the colour channel: axis 1 turns (0, 0, 0, 1) into (0, 1, 0,
        // 1), green for y.
        color[int(axis)] = 1;
        points->push_back(osg::Vec3());
        points->push_back(directions[axis] * float(length));
        colors->push_back(color);
        colors->push_back(color);
    }
    lines->setVertexArray(points.get());
    lines->setColorArray(colors.get(), osg::Array::BIND_PER_VERTEX);
    // Three axes with two end points each make the six vertices; GL_LINES takes them in pairs.
    lines->addPrimitiveSet(new osg::DrawArrays(GL_LINES, 0, 6));
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    geode->addDrawable(lines.get());
    // The lines carry no normals, so lighting would not give them their plain colours.
    geode->getOrCreateStateSet()->setMode(GL_LIGHTING, osg::StateAttribute::OFF);
    geode->getOrCreateStateSet()->setAttributeAndModes(new osg::LineWidth(2.0f));
    return geode;
}

} // namespace

osg::Node* createVisual(zanCollide::Geometry* geometry, osg::Group* root, double detailRatio, bool createAxes,
                        bool evenIfSensor) {
    if (!geometry || !root || (geometry->isSensor() && !evenIfSensor)) {
        return nullptr;
    }
    osg::ref_ptr<GeometryVisual> visual = new GeometryVisual(geometry);
    if (zanCollide::Shape* shape = geometry->getShape()) {
        if (osg::ref_ptr<osg::Node> drawn = ShapeNodeBuilder(detailRatio, colorFor(*geometry)).build(*shape)) {
            visual->addChild(drawn.get());
        }
    }
    if (createAxes) {
        // Measured before the axes are added, so child 0 can only be the drawn shape. Without a
        // shape, or with an empty bound, the axes get length 1.
        const double radius = visual->getNumChildren() > 0 ? visual->getChild(0)->getBound().radius() : 0.0;
        visual->addChild(axes(radius > 0 ? radius : 1.0).get());
    }
    // From here the root holds the visual; the local reference ends with the function, and the raw
    // pointer returned stays valid through the root.
    root->addChild(visual.get());
    return visual.get();
}

osg::Node* createVisual(zan::RigidBody* body, osg::Group* root, double detailRatio, bool createAxes) {
    if (!body || !root) {
        return nullptr;
    }
    osg::ref_ptr<osg::Group> group = new osg::Group;
    group->setName(body->getName().str());
    // Sensors give null and add nothing, so a body with only sensors still gets its group, an
    // empty one.
    for (const auto& geometry : body->getGeometries()) {
        createVisual(geometry.get(), group.get(), detailRatio, createAxes, false);
    }
    root->addChild(group.get());
    return group.get();
}

zan::ref_ptr<zanSDK::EventListener> createVisualUpdater(zanUtil::TrimeshDeformer* deformer, osg::Group* root) {
    return zan::ref_ptr<zanSDK::EventListener>(new TrimeshVisualUpdater(deformer, root));
}

} // namespace zanOSG
