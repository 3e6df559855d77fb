/*
 * Keeps one scene node showing a deformable mesh. The constructor builds a fixed chain of visual,
 * local transform and geode under the root. After that, update() swaps only the geode's drawable
 * for one made from the current deformed vertices, then syncs the visual. It runs once at
 * construction and again at each last-step event through last().
 */
#include "zanOSG/TrimeshVisualUpdater.h"

#include <osg/Geode>

#include "zanOSG/GeometryVisual.h"
#include "zanOSG/OsgConversions.h"
#include "zanOSG/ShapeNodeBuilder.h"

namespace zanOSG {

namespace {

const osg::Vec4 DEFORMED_MESH_COLOR(0.85f, 0.55f, 0.2f, 1.0f);

} // namespace

TrimeshVisualUpdater::TrimeshVisualUpdater(zanUtil::TrimeshDeformer* deformer, osg::Group* root)
    : zanSDK::StepEventListener(LAST_STEP), deformer_(deformer) {
    // With any of these missing visual_ stays null, which getNode() returns and update() tests
    // before drawing.
    if (!deformer || !deformer->getTrimesh() || !deformer->getGeometry() || !root) {
        return;
    }
    visual_ = new GeometryVisual(deformer->getGeometry());
    osg::ref_ptr<osg::MatrixTransform> inGeometry =
        new osg::MatrixTransform(Internal::toOsg(deformer->getTrimesh()->getLocalTransform()));
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    inGeometry->addChild(geode.get());
    visual_->addChild(inGeometry.get());
    root->addChild(visual_.get());
    update();
}

TrimeshVisualUpdater::~TrimeshVisualUpdater() = default;

osg::Node* TrimeshVisualUpdater::getNode() const {
    return visual_.get();
}

void TrimeshVisualUpdater::update() {
    zanUtil::TrimeshDeformer* deformer = deformer_.get();
    if (!visual_ || !deformer) {
        return;
    }
    // The casts rely on the constructor's nesting: child 0 of the visual is the transform, and its
    // child 0 is the geode.
    auto* geode = static_cast<osg::Geode*>(visual_->getChild(0)->asGroup()->getChild(0));
    geode->removeDrawables(0, geode->getNumDrawables());
    geode->addDrawable(ShapeNodeBuilder::triangles(deformer->getDeformedVertices(),
                                                   deformer->getTrimesh()->getIndices(), DEFORMED_MESH_COLOR)
                           .get());
    visual_->sync();
}

void TrimeshVisualUpdater::last(const zan::TimeStamp&) {
    update();
}

} // namespace zanOSG
