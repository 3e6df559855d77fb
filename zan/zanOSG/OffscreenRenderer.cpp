#include "zanOSG/OffscreenRenderer.h"

#include <osg/GraphicsContext>
#include <osg/Viewport>
#include <osgViewer/Viewer>
#include <spdlog/spdlog.h>

#include <limits>
#include <optional>
#include <string>
#include <utility>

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

// Every context draws this many pixels a side; a larger image is checked
// against what the display's contexts draw.
constexpr int SURELY_DRAWN = 4096;

// The largest width and height that the display's contexts draw into (GL's
// largest viewport), or none when no context can be made.
std::optional<std::pair<int, int>> largestDrawn() {
    osg::ref_ptr<osg::GraphicsContext> probe = createContext(1, 1);
    if (!probe || !probe->realize() || !probe->makeCurrent()) {
        return std::nullopt;
    }
    GLint largest[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, largest);
    probe->releaseContext();
    probe->close();
    return std::make_pair(int(largest[0]), int(largest[1]));
}

// Why an image of that size cannot be drawn, or empty when it can. The
// image's bytes must also be countable in an int, as OpenSceneGraph counts
// them.
std::string refusedSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        return "its sides must be at least 1 pixel";
    }
    if (double(width) * double(height) * 4 > double(std::numeric_limits<int>::max())) {
        return "it has more pixels than an image holds";
    }
    if (width <= SURELY_DRAWN && height <= SURELY_DRAWN) {
        return "";
    }
    const auto largest = largestDrawn();
    if (!largest) {
        return "";  // the context's own failure says why
    }
    if (width > largest->first || height > largest->second) {
        return fmt::format("the display draws at most {} x {}", largest->first, largest->second);
    }
    return "";
}

} // namespace

OffscreenRenderer::OffscreenRenderer(int width, int height, const osg::Vec4& background)
    : width_(width), height_(height), background_(background) {}

osg::ref_ptr<osg::Image> OffscreenRenderer::render(osg::Node* scene, const SceneCamera& camera) const {
    const std::string refused = refusedSize(width_, height_);
    if (!refused.empty()) {
        SPDLOG_ERROR("An image of {} x {} pixels cannot be drawn: {}", width_, height_, refused);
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
