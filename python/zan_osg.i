// The viewer part of the engine module: the example application with its
// frame loop and scene root, and the listeners it calls every frame.

%{
#include <stdexcept>

#include <osg/Group>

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

%fragment("zan_handles");
%fragment("korvo_python_callable");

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
    void loadScene();
    void reloadScene();
    zanSDK::Simulation* getSimulation() const;
    osg::Group* getSceneRoot() const;
    zan::TimeStamp getTimeStamp() const;
    bool addListener(zanOSG::ExampleApplicationListener* listener);
    bool removeListener(zanOSG::ExampleApplicationListener* listener);
    virtual void setAutoStepping(bool enable, bool announce);
    bool getAutoStepping() const;
    void stop(int status = 0);
    bool isStopRequested() const;
    bool keyboard(int key, unsigned int modKeyMask, float x, float y, bool keydown);
    bool frame();
    int run();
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
    void setSceneBuilder(PyObject* builder) {
        if (!PyCallable_Check(builder)) {
            throw std::invalid_argument("the scene builder must be callable");
        }
        const KorvoPythonCallable call(builder);
        $self->setSceneBuilder([call](zanOSG::ExampleApplication& app) {
            call(zanHandle(&app, SWIG_TypeQuery("zanOSG::ExampleApplication *")), "error in the scene builder");
        });
    }
}
