#pragma once
// Renders a scene graph once, off screen, into an image: a pixel buffer of
// the image's size on the X display, drawn from a given camera.

#include <osg/Image>
#include <osg/Node>
#include <osg/Vec4>
#include <osg/ref_ptr>

#include "zanOSG/SceneCamera.h"

namespace zanOSG {

class OffscreenRenderer {
public:
    OffscreenRenderer(int width, int height, const osg::Vec4& background);

    // The picture (RGB, origin bottom left as OpenSceneGraph keeps images),
    // or null, logged, when no off-screen context can be made.
    osg::ref_ptr<osg::Image> render(osg::Node* scene, const SceneCamera& camera) const;

private:
    int width_;
    int height_;
    osg::Vec4 background_;
};

} // namespace zanOSG
