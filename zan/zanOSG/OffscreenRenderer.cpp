#include "zanOSG/OffscreenRenderer.h"

#include <osg/GraphicsContext>
#include <osg/Viewport>
#include <osgViewer/Viewer>
#include <spdlog/spdlog.h>

namespace zanOSG {

namespace {

osg::ref_ptr<osg::GraphicsContext::Traits> traitsFor(int width, int height, bool pixelBuffer) {
    osg::ref_ptr<osg::GraphicsContext::Traits> traits = new osg::GraphicsContext::Traits;
    traits->readDISPLAY();
    traits->setUndefinedScreenDetailsToDefaultScreen();
    traits->x = 0;
    traits->y = 0;
    traits->width = width;
    traits->height = height;
    traits->red = traits->green = traits->blue = 8;
    traits->depth = 24;
    traits->windowDecoration = false;
    traits->pbuffer = pixelBuffer;
    traits->doubleBuffer = !pixelBuffer;
    return traits;
}

// A pixel buffer; where the display offers none, an undecorated window.
osg::ref_ptr<osg::GraphicsContext> createContext(int width, int height) {
    for (bool pixelBuffer : {true, false}) {
        osg::ref_ptr<osg::GraphicsContext> context =
            osg::GraphicsContext::createGraphicsContext(traitsFor(width, height, pixelBuffer).get());
        if (context && context->valid()) {
            return context;
        }
        SPDLOG_DEBUG("No {} of {} x {} pixels", pixelBuffer ? "pixel buffer" : "window", width, height);
    }
    return nullptr;
}

} // namespace

OffscreenRenderer::OffscreenRenderer(int width, int height, const osg::Vec4& background)
    : width_(width), height_(height), background_(background) {}

osg::ref_ptr<osg::Image> OffscreenRenderer::render(osg::Node* scene, const SceneCamera& camera) const {
    if (width_ <= 0 || height_ <= 0) {
        SPDLOG_ERROR("An image of {} x {} pixels cannot be drawn", width_, height_);
        return nullptr;
    }
    osg::ref_ptr<osg::GraphicsContext> context = createContext(width_, height_);
    if (!context) {
        SPDLOG_ERROR("No off-screen drawing context of {} x {} pixels could be made; is an X display set (DISPLAY)?",
                     width_, height_);
        return nullptr;
    }
    osg::ref_ptr<osgViewer::Viewer> viewer = new osgViewer::Viewer;
    viewer->setThreadingModel(osgViewer::Viewer::SingleThreaded);
    osg::Camera* view = viewer->getCamera();
    view->setGraphicsContext(context.get());
    view->setViewport(new osg::Viewport(0, 0, width_, height_));
    const GLenum buffer = context->getTraits()->doubleBuffer ? GL_BACK : GL_FRONT;
    view->setDrawBuffer(buffer);
    view->setReadBuffer(buffer);
    view->setClearColor(background_);
    // The start view's own clip planes, so that projections computed from
    // it match the picture.
    view->setComputeNearFarMode(osg::CullSettings::DO_NOT_COMPUTE_NEAR_FAR);
    view->setViewMatrix(camera.getViewMatrix());
    view->setProjectionMatrix(camera.getProjectionMatrix(double(width_) / double(height_)));
    osg::ref_ptr<osg::Image> image = new osg::Image;
    image->allocateImage(width_, height_, 1, GL_RGB, GL_UNSIGNED_BYTE);
    view->attach(osg::Camera::COLOR_BUFFER, image.get());
    viewer->setSceneData(scene);
    viewer->realize();
    viewer->frame();
    // Closing the viewer's context releases what the scene put into it.
    return image;
}

} // namespace zanOSG
