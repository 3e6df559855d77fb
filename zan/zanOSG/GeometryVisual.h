#pragma once
// The scene-graph node of one engine geometry: a transform that follows the
// geometry's placement in the world at every update traversal, over the
// nodes of its shapes. When the geometry is deleted the node hides.

#include <osg/MatrixTransform>

#include <vector>

#include "zan/observer_ptr.h"
#include "zanCollide/Geometry.h"

namespace zanOSG {

class GeometryVisual : public osg::MatrixTransform {
public:
    explicit GeometryVisual(zanCollide::Geometry* geometry);

    // Null once the geometry is deleted.
    zanCollide::Geometry* getGeometry() const { return geometry_.get(); }
    // Moves the node to where the geometry is now.
    void sync();

    // The geometries drawn by the visuals in the subgraph, in traversal order.
    static std::vector<zanCollide::Geometry*> findGeometries(osg::Node* subgraph);

protected:
    ~GeometryVisual() override;

private:
    zan::observer_ptr<zanCollide::Geometry> geometry_;
};

} // namespace zanOSG
