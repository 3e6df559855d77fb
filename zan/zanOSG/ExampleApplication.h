#pragma once
// The viewer application: a simulation, the scene graph that shows it, and
// a frame loop. Each frame
//   1. reloads the scene if a key asked for it,
//   2. calls every listener's preFrame,
//   3. steps the simulation once while auto-stepping is on,
//   4. calls every listener's postFrame,
//   5. draws, when a window is open.
// The scene is built by a callback, on a fresh simulation and an emptied
// scene root, at loadScene and at every reloadScene; the listeners stay.
// Keys go to the simulation's GUI event listeners; '1' to '9' and 'N' that
// none of them takes reload the scene at the next frame.
//
// run() opens a window; writeScreenshot renders off screen into an image
// file. Both need an X display (a virtual one does). There is no remote
// viewer in this build: getController is always null.

#include <osg/Group>
#include <osg/ref_ptr>

#include <atomic>
#include <functional>
#include <string>

#include "zan/Math.h"
#include "zan/Referenced.h"
#include "zan/Vec3.h"
#include "zan/Vector.h"
#include "zan/ref_ptr.h"
#include "zanOSG/ExampleApplicationListener.h"
#include "zanOSG/SceneCamera.h"
#include "zanSDK/Simulation.h"

namespace osgViewer {
class Viewer;
}

namespace zanOSG {

// A viewer elsewhere that frames can be pushed to; none exists in this
// build.
class RemoteViewerController;

class ExampleApplication : public zan::Referenced {
public:
    // Builds the scene into app.getSimulation() and app.getSceneRoot().
    using SceneBuilder = std::function<void(ExampleApplication& app)>;

    static constexpr int DEFAULT_SCREENSHOT_WIDTH = 800;
    static constexpr int DEFAULT_SCREENSHOT_HEIGHT = 600;

    ExampleApplication();

    void setSceneBuilder(SceneBuilder builder) { builder_ = std::move(builder); }
    // A new simulation and an empty scene root, then the scene builder. An
    // exception of the builder is logged and leaves what it built so far.
    // The view that windows and screenshots start from is taken from the
    // first scene that shows anything.
    void loadScene();
    void reloadScene();

    zanSDK::Simulation* getSimulation() const { return simulation_.get(); }
    osg::Group* getSceneRoot() const { return root_.get(); }
    zan::TimeStamp getTimeStamp() const { return simulation_->getTimeStamp(); }

    // False for null or a listener added already.
    bool addListener(ExampleApplicationListener* listener);
    bool removeListener(ExampleApplicationListener* listener);
    const zan::Vector<ExampleApplicationListenerRef>& getListeners() const { return listeners_; }

    // Off at construction. With announce, a change is logged (debug level).
    virtual void setAutoStepping(bool enable, bool announce);
    bool getAutoStepping() const { return autoStepping_; }

    // Ends run() after the current frame, which then returns the status.
    // Any thread may ask.
    void stop(int status = 0) {
        exitStatus_ = status;
        stopRequested_ = true;
    }
    bool isStopRequested() const { return stopRequested_; }
    int getExitStatus() const { return exitStatus_; }

    RemoteViewerController* getController() const { return nullptr; }
    // Sends the current frame to the remote viewer; without one it does
    // nothing.
    void pushFrameToRemoteViewer();

    // A key event as a window would deliver it; true when it was taken.
    bool keyboard(int key, unsigned int modKeyMask, float x, float y, bool keydown);

    // One frame; true when the simulation stepped. An exception of a
    // listener is logged and the frame goes on.
    bool frame();
    // Opens a window and runs frames, at most one per time step of real
    // time, until the window closes or stop() is called. A scene builder
    // that no loadScene has run yet builds the scene first. Returns the
    // stop status, 0 when the window was closed, 1 when no window could be
    // made.
    int run();

    // Draws the scene as it is now, from the start view, into an image
    // file whose type follows its extension (.png, .jpg, .bmp, ...).
    // False, logged, when no off-screen context can be made (no display)
    // or the file cannot be written.
    bool writeScreenshot(const std::string& path, int width = DEFAULT_SCREENSHOT_WIDTH,
                         int height = DEFAULT_SCREENSHOT_HEIGHT);
    // Where a world point lands in a screenshot of that size: x right and
    // y down from the top-left corner, in pixels.
    osg::Vec3d projectToScreenshot(const zan::Vec3& world, int width = DEFAULT_SCREENSHOT_WIDTH,
                                   int height = DEFAULT_SCREENSHOT_HEIGHT) const;
    const SceneCamera& getStartView() const { return startView_; }

    // The colour the scene is drawn on.
    static const osg::Vec4& getBackgroundColor();

protected:
    ~ExampleApplication() override;

private:
    void callListeners(void (ExampleApplicationListener::*hook)(ExampleApplication*), const char* hookName);
    // Runs the update traversal: every visual moves to its geometry.
    void syncVisuals();

    SceneBuilder builder_;
    zan::ref_ptr<zanSDK::Simulation> simulation_;
    osg::ref_ptr<osg::Group> root_;
    zan::Vector<ExampleApplicationListenerRef> listeners_;
    SceneCamera startView_;
    bool startViewTaken_ = false;
    bool sceneLoaded_ = false;
    bool autoStepping_ = false;
    bool reloadRequested_ = false;
    std::atomic<bool> stopRequested_{false};
    std::atomic<int> exitStatus_{0};
    osg::ref_ptr<osgViewer::Viewer> viewer_;
};

using ExampleApplicationRef = zan::ref_ptr<ExampleApplication>;

} // namespace zanOSG
