/*
 * Keeps a scene node on its geometry by way of an update callback that the constructor installs
 * and that calls sync(). The search for geometries walks a subgraph with a visitor that picks
 * these nodes out of its transforms.
 */
#include "zanOSG/GeometryVisual.h"

#include <osg/NodeCallback>
#include <osg/NodeVisitor>

#include "zanOSG/OsgConversions.h"

namespace zanOSG {

namespace {

class FollowGeometry : public osg::NodeCallback {
public:
    void operator()(osg::Node* node, osg::NodeVisitor* visitor) override {
        // The cast holds because the GeometryVisual constructor is the one place that installs
        // this callback.
        static_cast<GeometryVisual*>(node)->sync();
        // Without this the update traversal would stop here and callbacks below the node would not
        // run.
        traverse(node, visitor);
    }
};

class GeometryCollector : public osg::NodeVisitor {
public:
    GeometryCollector() : osg::NodeVisitor(TRAVERSE_ALL_CHILDREN) {}

    void apply(osg::Transform& transform) override {
        if (auto visual = dynamic_cast<GeometryVisual*>(&transform)) {
            if (visual->getGeometry()) {
                geometries.push_back(visual->getGeometry());
            }
        }
        traverse(transform);
    }

    std::vector<zanCollide::Geometry*> geometries;
};

} // namespace

GeometryVisual::GeometryVisual(zanCollide::Geometry* geometry) : geometry_(geometry) {
    setName(geometry ? geometry->getName().str() : std::string());
    setUpdateCallback(new FollowGeometry);
    sync();
}

GeometryVisual::~GeometryVisual() = default;

void GeometryVisual::sync() {
    zanCollide::Geometry* geometry = geometry_.get();
    if (!geometry) {
        // A zero mask also keeps later update traversals out, so the node stays hidden.
        setNodeMask(0);
        return;
    }
    setMatrix(Internal::toOsg(geometry->getTransform()));
}

std::vector<zanCollide::Geometry*> GeometryVisual::findGeometries(osg::Node* subgraph) {
    GeometryCollector collector;
    if (subgraph) {
        subgraph->accept(collector);
    }
    return collector.geometries;
}

} // namespace zanOSG
