/*
 * Drives a simulation and the scene graph that shows it, with or without a window. Loading
 * replaces the simulation but refills the same scene root, so a viewer attached to that root goes
 * on showing the current scene. A key only sets a reload flag, which the next frame acts on before
 * its listeners, step and drawing. run() keeps a viewer for as long as it loops; outside it
 * frame() draws nothing, and screenshots use their own renderer and the start view.
 */
#include "zanOSG/ExampleApplication.h"

#include <osgDB/WriteFile>
#include <osgGA/TrackballManipulator>
#include <osgUtil/UpdateVisitor>
#include <osgViewer/Viewer>
#include <spdlog/spdlog.h>

#include <chrono>
#include <exception>
#include <thread>

#include "zan/RefLists.h"
#include "zanOSG/KeyboardForwarder.h"
#include "zanOSG/OffscreenRenderer.h"

namespace zanOSG {

namespace {

bool isSceneKey(int key) {
    return (key >= '1' && key <= '9') || key == 'N';
}

} // namespace

ExampleApplication::ExampleApplication() : simulation_(new zanSDK::Simulation), root_(new osg::Group) {
    root_->setName("ExampleApplication scene root");
}

ExampleApplication::~ExampleApplication() {
    if (viewer_) {
        viewer_->setSceneData(nullptr);
    }
}

const osg::Vec4& ExampleApplication::getBackgroundColor() {
    static const osg::Vec4 background(0.16f, 0.18f, 0.22f, 1.0f);
    return background;
}

void ExampleApplication::loadScene() {
    // Set even if the builder is missing or throws, so that run() does not build a second time.
    sceneLoaded_ = true;
    simulation_ = new zanSDK::Simulation;
    root_->removeChildren(0, root_->getNumChildren());
    if (builder_) {
        try {
            builder_(*this);
        } catch (const std::exception& error) {
            SPDLOG_ERROR("Building the scene failed: {}", error.what());
        }
    }
    // The bounds read below depend on the visuals being where their geometries are.
    syncVisuals();
    // Taken once: a reload keeps the view, and an empty scene leaves it to a later load.
    if (!startViewTaken_ && root_->getNumChildren() > 0 && root_->getBound().valid()) {
        startView_ = SceneCamera(root_->getBound());
        startViewTaken_ = true;
        // With a window open already, the view moves now; otherwise run() sets the home position
        // from startView_.
        if (viewer_ && viewer_->getCameraManipulator()) {
            viewer_->getCameraManipulator()->setHomePosition(startView_.getEye(), startView_.getCenter(),
                                                             startView_.getUp());
            viewer_->home();
        }
    }
}

void ExampleApplication::reloadScene() {
    loadScene();
}

bool ExampleApplication::addListener(ExampleApplicationListener* listener) {
    return listener && zan::Internal::append(listeners_, listener);
}

bool ExampleApplication::removeListener(ExampleApplicationListener* listener) {
    return zan::Internal::erase(listeners_, listener);
}

void ExampleApplication::setAutoStepping(bool enable, bool announce) {
    if (announce && enable != autoStepping_) {
        SPDLOG_DEBUG("Auto-stepping {}", enable ? "on" : "off");
    }
    autoStepping_ = enable;
}

void ExampleApplication::pushFrameToRemoteViewer() {
    // No remote viewer exists in this build (getController is null).
}

bool ExampleApplication::keyboard(int key, unsigned int modKeyMask, float x, float y, bool keydown) {
    // Held here: a listener may reload the scene and so drop the simulation.
    zan::ref_ptr<zanSDK::Simulation> simulation = simulation_;
    if (simulation->keyboard(key, modKeyMask, x, y, keydown)) {
        return true;
    }
    if (keydown && isSceneKey(key)) {
        // Only noted here, so the simulation is not replaced in the middle of handling a key.
        reloadRequested_ = true;
        return true;
    }
    return false;
}

void ExampleApplication::callListeners(void (ExampleApplicationListener::*hook)(ExampleApplication*),
                                       const char* hookName) {
    // A copy: a listener may add or remove listeners.
    const zan::Vector<ExampleApplicationListenerRef> listeners = listeners_;
    for (const auto& listener : listeners) {
        try {
            (listener.get()->*hook)(this);
        } catch (const std::exception& error) {
            SPDLOG_ERROR("An application listener failed in {}: {}", hookName, error.what());
        }
    }
}

bool ExampleApplication::frame() {
    if (reloadRequested_) {
        // Cleared first, so that a request made while the scene builds counts for the next frame.
        reloadRequested_ = false;
        reloadScene();
    }
    callListeners(&ExampleApplicationListener::preFrame, "preFrame");
    bool stepped = false;
    // Read after preFrame, so a listener that calls stop() there prevents this step and the
    // drawing. The flag is never cleared, so later frames do not step either.
    if (autoStepping_ && !stopRequested_) {
        zan::ref_ptr<zanSDK::Simulation> simulation = simulation_;
        simulation->stepForward();
        stepped = true;
    }
    callListeners(&ExampleApplicationListener::postFrame, "postFrame");
    if (viewer_ && viewer_->isRealized() && !stopRequested_) {
        viewer_->frame();
    }
    return stepped;
}

int ExampleApplication::run() {
    // Built before the window exists, so that startView_ is ready for the home position below.
    if (builder_ && !sceneLoaded_) {
        loadScene();
    }
    viewer_ = new osgViewer::Viewer;
    viewer_->setThreadingModel(osgViewer::Viewer::SingleThreaded);
    viewer_->setUpViewInWindow(60, 60, 1024, 768);
    viewer_->getCamera()->setClearColor(getBackgroundColor());
    viewer_->setSceneData(root_.get());
    osg::ref_ptr<osgGA::TrackballManipulator> manipulator = new osgGA::TrackballManipulator;
    manipulator->setHomePosition(startView_.getEye(), startView_.getCenter(), startView_.getUp());
    viewer_->setCameraManipulator(manipulator.get());
    viewer_->addEventHandler(new KeyboardForwarder(this));
    viewer_->realize();
    if (!viewer_->isRealized()) {
        SPDLOG_ERROR("No window could be opened; is an X display set (DISPLAY)?");
        viewer_ = nullptr;
        return 1;
    }
    using Clock = std::chrono::steady_clock;
    while (!viewer_->done() && !stopRequested_) {
        const Clock::time_point start = Clock::now();
        frame();
        // Real time at most: one frame, so one step, per time step.
        const auto frameTime = std::chrono::duration<double>(simulation_->getTimeStep());
        // With a time step of 0.01 s, a frame that took 4 ms sleeps 6 ms; one that took 15 ms does
        // not sleep, and the lost 5 ms are not caught up, as each frame takes a new start.
        std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(frameTime));
    }
    // The scene root outlives the viewer, so it is detached before the viewer goes.
    viewer_->setSceneData(nullptr);
    viewer_ = nullptr;
    return exitStatus_;
}

bool ExampleApplication::writeScreenshot(const std::string& path, int width, int height) {
    // Without a window no viewer has run an update traversal since the last step, so the visuals
    // may lag behind it.
    syncVisuals();
    osg::ref_ptr<osg::Image> image = OffscreenRenderer(width, height, getBackgroundColor()).render(root_.get(), startView_);
    if (!image) {
        return false;
    }
    if (!osgDB::writeImageFile(*image, path)) {
        SPDLOG_ERROR("The screenshot could not be written to {}", path);
        return false;
    }
    return true;
}

osg::Vec3d ExampleApplication::projectToScreenshot(const zan::Vec3& world, int width, int height) const {
    return startView_.project(osg::Vec3d(world[0], world[1], world[2]), width, height);
}

void ExampleApplication::syncVisuals() {
    osgUtil::UpdateVisitor update;
    root_->accept(update);
}

} // namespace zanOSG
