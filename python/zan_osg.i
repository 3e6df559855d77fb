// The viewer part of the engine module: the example application with its
// frame loop and scene root, and the listeners it calls every frame, which a
// Python class may subclass (a director, kept alive while the application
// holds it). The frame and the frame loop run without the interpreter lock.

%{
#include <stdexcept>

#include <osg/Group>

#include "python/glue/interpreter/FrameLoop.h"

#include "zanOSG/ExampleApplication.h"
#include "zanOSG/ExampleApplicationListener.h"
%}

// OpenSceneGraph counts its nodes by reference, as the engine does.
%feature("ref") osg::Group "$this->ref();"
%feature("unref") osg::Group "if ($this) $this->unref();"
%typemap(out) osg::Group* {
  // A constructor's new group has its first reference taken by the
  // constructor; any other result takes one here.
  if ($1 && !(($owner) & SWIG_POINTER_NOSHADOW)) {
    $1->ref();
  }
  $result = SWIG_NewPointerObj($1, $descriptor(osg::Group *), ($owner) | ($1 ? SWIG_POINTER_OWN : 0));
}

namespace osg {

// A node of the scene graph that holds others.
class Group {
public:
    Group();
    unsigned int getNumChildren() const;
protected:
    ~Group();
};

}  // namespace osg

%zan_referenced(zanOSG::ExampleApplication)
%zan_referenced(zanOSG::ExampleApplicationListener)

%feature("director") zanOSG::ExampleApplicationListener;
// A listener's error is logged by the application, which goes on with the
// frame; a KeyboardInterrupt is held and raised once the frame is whole,
// and ends the frame loop.
%define %zan_frame_listener_call(METHOD)
%feature("director:except") zanOSG::ExampleApplicationListener::METHOD {
  if ($error != NULL && !KorvoGlue::EngineCall::holdInterrupt()) {
    throw std::runtime_error(KorvoGlue::PythonText::takeErrorText("Error detected when calling 'ExampleApplicationListener.METHOD'"));
  }
}
%enddef
%zan_frame_listener_call(preFrame)
%zan_frame_listener_call(postFrame)
%feature("unref") zanOSG::ExampleApplication "releaseApplication($this);"

%{
#include "python/glue/wrapper/ApplicationMembers.h"
%}

%fragment("zan_handles");
%fragment("korvo_python_callable");

// One line each on what a script calls first, after the signature.
%feature("docstring") zanOSG::ExampleApplication
"The viewer application: a window that draws the scene root and steps its simulation once a frame.";
%feature("docstring") zanOSG::ExampleApplication::run "Opens a window and runs frames until it closes, stop() is called or Ctrl-C.";
%feature("docstring") zanOSG::ExampleApplication::frame "Runs one frame: the listeners, and a step when auto-stepping is on.";
%feature("docstring") zanOSG::ExampleApplication::setSceneBuilder
"Sets the callable that builds the scene into the application's simulation and scene root.";
%feature("docstring") zanOSG::ExampleApplication::loadScene "Builds the scene afresh with the scene builder.";
%feature("docstring") zanOSG::ExampleApplication::addListener "Adds a frame listener, whose preFrame and postFrame run every frame.";
%feature("docstring") zanOSG::ExampleApplication::writeScreenshot "Draws the scene off screen into a PNG file; False when none was written.";
%feature("docstring") zanOSG::ExampleApplicationListener
"A listener of the frames: a Python subclass's preFrame and postFrame run in every frame.";

namespace zanOSG {

class ExampleApplication;

class ExampleApplicationListener : public zan::Referenced {
public:
    ExampleApplicationListener();
    virtual void preFrame(zanOSG::ExampleApplication* app);
    virtual void postFrame(zanOSG::ExampleApplication* app);
protected:
    ~ExampleApplicationListener();
};

class ExampleApplication : public zan::Referenced {
public:
    ExampleApplication();
    zanSDK::Simulation* getSimulation() const;
    osg::Group* getSceneRoot() const;
    zan::TimeStamp getTimeStamp() const;
    virtual void setAutoStepping(bool enable, bool announce);
    bool getAutoStepping() const;
    void stop(int status = 0);
    bool isStopRequested() const;
    bool keyboard(int key, unsigned int modKeyMask, float x, float y, bool keydown);
    bool writeScreenshot(const std::string& path, int width = 800, int height = 600);
protected:
    ~ExampleApplication();
};

}  // namespace zanOSG

%extend zanOSG::ExampleApplication {
    // The scene builder: a callable that takes the application and builds
    // the scene into its simulation and scene root, at loadScene and at
    // every reload. An error it raises becomes a native one, which the
    // application logs.
    void setSceneBuilder(PyObject* builder) { zanSetSceneBuilder($self, builder); }
    // False for None or a listener added already. A listener written in
    // Python is kept alive while the application holds it.
    bool addListener(zanOSG::ExampleApplicationListener* listener) { return addFrameListener($self, listener); }
    bool removeListener(zanOSG::ExampleApplicationListener* listener) { return removeFrameListener($self, listener); }
    // Builds the scene afresh with the scene builder; a Ctrl-C during the
    // build raises KeyboardInterrupt after it.
    void loadScene() { KorvoGlue::FrameLoop::buildScene($self, &zanOSG::ExampleApplication::loadScene); }
    void reloadScene() { KorvoGlue::FrameLoop::buildScene($self, &zanOSG::ExampleApplication::reloadScene); }
    // One frame; True when the simulation stepped. Other Python threads run
    // during it, and a KeyboardInterrupt in a listener is raised after it.
    bool frame() { return KorvoGlue::FrameLoop::frame($self); }
    // Opens a window and runs frames until the window closes or stop() is
    // called (from any thread), without the interpreter lock: Ctrl-C ends
    // it with KeyboardInterrupt after the frame it came in. A scene builder
    // builds the scene first, unless loadScene was called. Returns the stop
    // status, 0 when the window was closed, 1 when none could be opened.
    int run() { return KorvoGlue::FrameLoop::run($self); }
}
