#pragma once
// Draws a deformed triangle mesh: after every step (last-step event) the
// mesh's node takes the vertices as the deformer leaves them. The node
// follows the deformer's geometry. Made by createVisualUpdater.

#include <osg/Geometry>
#include <osg/Group>
#include <osg/ref_ptr>

#include "zan/observer_ptr.h"
#include "zanSDK/StepEventListener.h"
#include "zanUtil/TrimeshDeformer.h"

namespace zanOSG {

class GeometryVisual;

class TrimeshVisualUpdater : public zanSDK::StepEventListener {
public:
    TrimeshVisualUpdater(zanUtil::TrimeshDeformer* deformer, osg::Group* root);

    // The node drawing the mesh; null when there was no deformer, mesh or
    // root to draw.
    osg::Node* getNode() const;
    // Redraws the mesh with the deformer's current vertices.
    void update();

    void last(const zan::TimeStamp& time) override;

protected:
    ~TrimeshVisualUpdater() override;

private:
    zan::observer_ptr<zanUtil::TrimeshDeformer> deformer_;
    osg::ref_ptr<GeometryVisual> visual_;
    osg::ref_ptr<osg::Geometry> mesh_;
};

} // namespace zanOSG
