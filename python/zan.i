// The engine layer's Python module (korvo.zan, extension _zan): what a script
// needs to hold a simulation and look at what a load put into it, and step
// listeners that a Python class can subclass. It publishes these classes in
// the shared type table, under the engine's own type names, so that the
// Korvo modules take and return them.
//
// Engine objects are counted by reference: a proxy holds one reference, and
// every engine object a function returns comes back holding a new one.
// Vectors come back as tuples (x, y, z), quaternions as (x, y, z, w), and
// names as str; sequences of numbers are accepted for them.

// Threads: a step runs without the interpreter lock, and a step listener
// written in Python takes it for its call; no other function gives it up.
%module(package="korvo", directors="1", threads="1") zan
%feature("nothreadallow");

%include "korvo_common.i"
%include "zan_types.i"

%{
#include "zan/CylindricalJoint.h"
#include "zan/Hinge.h"
#include "zan/LockJoint.h"
#include "zan/Prismatic.h"
#include "zan/TargetSpeedController.h"
%}

// A step listener is a director: a Python subclass's preCollide, pre, post
// and last are called by the simulation. Adding it to a simulation keeps the
// Python object alive until it is removed (or the simulation goes), so a
// script may add a listener without holding on to it.
%feature("director") zanSDK::StepEventListener;
%feature("nodirector") zanSDK::EventListener::addNotification;
%feature("nodirector") zanSDK::EventListener::removeNotification;
%feature("director") zanSDK::GuiEventListener;
%define %zan_step_listener_call(METHOD)
%feature("director:except") zanSDK::StepEventListener::METHOD {
  if ($error != NULL && !ZanSteppingCall::holdInterrupt()) {
    Swig::DirectorMethodException::raise("Error detected when calling 'StepEventListener.METHOD'");
  }
}
%enddef
%zan_step_listener_call(preCollide)
%zan_step_listener_call(pre)
%zan_step_listener_call(post)
%zan_step_listener_call(last)

%{
#include <chrono>

namespace {

// The Python object behind a listener written in Python, or null.
PyObject* scriptSelf(zanSDK::EventListener* listener) {
    auto* director = dynamic_cast<Swig::Director*>(listener);
    return director ? director->swig_get_self() : nullptr;
}

bool addListener(zanSDK::Simulation* simulation, zanSDK::EventListener* listener, int priority) {
    if (!simulation->add(listener, priority)) {
        return false;
    }
    Py_XINCREF(scriptSelf(listener));
    return true;
}

bool removeListener(zanSDK::Simulation* simulation, zanSDK::EventListener* listener) {
    PyObject* self = scriptSelf(listener);
    // The listener outlives its removal: the Python object may be the last
    // holder of its reference.
    zan::ref_ptr<zanSDK::EventListener> keep = listener;
    if (!simulation->remove(listener)) {
        return false;
    }
    Py_XDECREF(self);
    return true;
}

// Drops a simulation's reference; when it is the last, the listeners
// written in Python are removed first, so that none stays alive.
void releaseSimulation(zanSDK::Simulation* simulation) {
    if (!simulation) {
        return;
    }
    if (simulation->getReferenceCount() == 1) {
        for (const auto& listener : simulation->getEventListeners()) {
            if (scriptSelf(listener.get())) {
                removeListener(simulation, listener.get());
            }
        }
    }
    simulation->unref();
}

// The interpreter lock, given up by this thread while native code runs.
class ZanReleasedLock {
public:
    ZanReleasedLock() : state(PyEval_SaveThread()) {}
    ~ZanReleasedLock() { take(); }
    ZanReleasedLock(const ZanReleasedLock&) = delete;
    ZanReleasedLock& operator=(const ZanReleasedLock&) = delete;

    void take() {
        if (state) {
            PyEval_RestoreThread(state);
            state = nullptr;
        }
    }
    void give() {
        if (!state) {
            state = PyEval_SaveThread();
        }
    }

private:
    PyThreadState* state;
};

// A call of stepForward from Python. Ctrl-C raises KeyboardInterrupt in the
// Python code that runs when the signal arrives, which is often a step
// listener: that interrupt is held until the step is whole, and then
// raised by the call. Calls on one thread nest (a listener may step
// another simulation).
class ZanSteppingCall {
public:
    // Made and ended with the interpreter lock held.
    ZanSteppingCall() : outer(current) { current = this; }
    ~ZanSteppingCall() {
        current = outer;
        Py_XDECREF(type);
        Py_XDECREF(value);
        Py_XDECREF(traceback);
    }
    ZanSteppingCall(const ZanSteppingCall&) = delete;
    ZanSteppingCall& operator=(const ZanSteppingCall&) = delete;

    // For a step listener whose Python call failed, with the lock held: true
    // when the error is a KeyboardInterrupt that this thread's stepping call
    // takes over, and the listener's call is to end as if it had returned.
    static bool holdInterrupt() {
        if (!current || !PyErr_ExceptionMatches(PyExc_KeyboardInterrupt)) {
            return false;
        }
        if (current->type) {
            PyErr_Clear();
        } else {
            PyErr_Fetch(&current->type, &current->value, &current->traceback);
        }
        return true;
    }

    bool interrupted() const { return type != nullptr; }

    // The held interrupt as the current Python error.
    void raiseHeld() {
        PyErr_Restore(type, value, traceback);
        type = value = traceback = nullptr;
    }

private:
    static thread_local ZanSteppingCall* current;
    ZanSteppingCall* outer;
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* traceback = nullptr;
};

thread_local ZanSteppingCall* ZanSteppingCall::current = nullptr;

// Steps `count` times and returns whether every step was sound. The steps
// run without the interpreter lock, so other Python threads run meanwhile;
// every few milliseconds, and after the last step, the lock is taken back
// for Python to handle its signals. A Python error (KeyboardInterrupt from
// Ctrl-C) ends the call after a whole step, thrown as the director
// exception that carries the current Python error.
bool zanStepForward(zanSDK::Simulation* simulation, int count) {
    using Clock = std::chrono::steady_clock;
    const auto interval = std::chrono::milliseconds(10);
    ZanSteppingCall call;
    ZanReleasedLock lock;
    bool sound = true;
    auto checked = Clock::now();
    for (int i = 0; i < count; ++i) {
        lock.give();
        sound = simulation->stepForward() && sound;
        if (i + 1 < count && !call.interrupted() && Clock::now() - checked < interval) {
            continue;
        }
        lock.take();
        checked = Clock::now();
        if (call.interrupted()) {
            call.raiseHeld();
            throw Swig::DirectorMethodException();
        }
        if (PyErr_CheckSignals() < 0) {
            throw Swig::DirectorMethodException();
        }
    }
    return sound;
}

}  // namespace
%}
%feature("unref") zanSDK::Simulation "releaseSimulation($this);"

// Engine objects are made only by the constructors declared here.
%nodefaultctor;

namespace zan {

class Referenced {
public:
    int getReferenceCount() const;
    const zan::Uuid& getUuid() const;
protected:
    ~Referenced();
};

class Object : public Referenced {
public:
    void setName(const zan::Name& name);
    const zan::Name& getName() const;
protected:
    ~Object();
};

class Component : public Object {
protected:
    ~Component();
};

class Frame : public Referenced {
public:
    zan::Vec3 getTranslate() const;
    zan::Quat getRotate() const;
    zan::Vec3 transformPointToWorld(const zan::Vec3& p) const;
    zan::Vec3 transformVectorToWorld(const zan::Vec3& v) const;
protected:
    ~Frame();
};

class RigidBody : public Object {
public:
    enum MotionControl { STATIC = 1, KINEMATICS = 2, DYNAMICS = 3 };
    RigidBody(const zan::Name& name = zan::Name());
    zan::Frame* getFrame() const;
    void setPosition(const zan::Vec3& position);
    zan::Vec3 getPosition() const;
    void setRotation(const zan::Quat& rotation);
    zan::Quat getRotation() const;
    zan::Vec3 getCmPosition() const;
    void setVelocity(const zan::Vec3& velocity);
    const zan::Vec3& getVelocity() const;
    void setAngularVelocity(const zan::Vec3& velocity);
    const zan::Vec3& getAngularVelocity() const;
    zan::Vec3 getPointVelocity(const zan::Vec3& worldPoint) const;
    const zan::Vector<zan::ref_ptr<zanCollide::Geometry>>& getGeometries() const;
    void setMotionControl(zan::RigidBody::MotionControl control);
    zan::RigidBody::MotionControl getMotionControl() const;
protected:
    ~RigidBody();
};

class ObserverFrame : public Object {
public:
    zan::Frame* getFrame() const;
    zan::RigidBody* getRigidBody() const;
protected:
    ~ObserverFrame();
};

class Interaction : public Object {
protected:
    ~Interaction();
};

class ElementaryConstraint : public Referenced {
public:
    const zan::Name& getName() const;
    virtual void setEnable(bool enable);
    virtual bool getEnable() const;
    virtual double getCurrentForce(size_t row = 0) const;
protected:
    ~ElementaryConstraint();
};

class BasicControllerConstraint : public ElementaryConstraint {
protected:
    ~BasicControllerConstraint();
};

class TargetSpeedController : public BasicControllerConstraint {
public:
    void setSpeed(double speed);
    double getSpeed() const;
protected:
    ~TargetSpeedController();
};

class Constraint : public Interaction {
public:
    virtual void setEnable(bool enable);
    virtual bool getEnable() const;
    size_t getNumRows() const;
    zan::RigidBody* getBodyAt(size_t index) const;
protected:
    ~Constraint();
};

class Constraint1DOF : public Constraint {
public:
    zan::TargetSpeedController* getMotor1D() const;
    // Radians for a hinge, metres for a prismatic joint.
    double getAngle() const;
    double getCurrentSpeed() const;
protected:
    ~Constraint1DOF();
};

class Hinge : public Constraint1DOF {
protected:
    ~Hinge();
};

class Prismatic : public Constraint1DOF {
protected:
    ~Prismatic();
};

class LockJoint : public Constraint {
protected:
    ~LockJoint();
};

class Constraint2DOF : public Constraint {
protected:
    ~Constraint2DOF();
};

class CylindricalJoint : public Constraint2DOF {
protected:
    ~CylindricalJoint();
};

}  // namespace zan

namespace zanCollide {

class Shape : public zan::Referenced {
public:
    int getType() const;
    virtual const char* getTypeName() const = 0;
    virtual double getVolume() const = 0;
protected:
    ~Shape();
};

class Geometry : public zan::Object {
public:
    zanCollide::Shape* getShape() const;
    zan::Vector<zan::ref_ptr<zanCollide::Shape>> getShapes() const;
    zan::RigidBody* getRigidBody() const;
protected:
    ~Geometry();
};

}  // namespace zanCollide

namespace zanSDK {

class Assembly : public zan::Component {
public:
    Assembly(const zan::Name& name = zan::Name());
    bool add(zan::RigidBody* body);
    bool add(zan::Constraint* constraint);
    bool add(zanSDK::Assembly* assembly);
    const zan::Vector<zan::ref_ptr<zan::RigidBody>>& getRigidBodies() const;
    const zan::Vector<zan::ref_ptr<zan::Constraint>>& getConstraints() const;
    const zan::Vector<zan::ref_ptr<zan::ObserverFrame>>& getObserverFrames() const;
    const zan::Vector<zanSDK::AssemblyRef>& getAssemblies() const;
    zanSDK::Assembly* getAssembly(const zan::Name& name, bool recursive = true) const;
    zan::RigidBody* getRigidBody(const zan::Name& name, bool recursive = true) const;
    zan::Constraint* getConstraint(const zan::Name& name, bool recursive = true) const;
    zan::ObserverFrame* getObserverFrame(const zan::Name& name, bool recursive = true) const;
    zanSDK::Simulation* getSimulation() const;
protected:
    ~Assembly();
};

class EventListener : public zan::Component {
public:
    void setMask(int mask);
    int getMask() const;
    zanSDK::Simulation* getSimulation() const;
    virtual void addNotification();
    virtual void removeNotification();
protected:
    EventListener(int mask);
    virtual ~EventListener();
};

class StepEventListener : public EventListener {
public:
    enum ActivationMask { PRE_COLLIDE = 1, PRE_STEP = 2, POST_STEP = 4, LAST_STEP = 8, ALL = 15 };
    StepEventListener(int mask = ALL);
    virtual void preCollide(const zan::TimeStamp& time);
    virtual void pre(const zan::TimeStamp& time);
    virtual void post(const zan::TimeStamp& time);
    virtual void last(const zan::TimeStamp& time);
protected:
    virtual ~StepEventListener();
};

class GuiEventListener : public EventListener {
public:
    enum ActivationMask { MOUSE_DRAGGED = 1, MOUSE_MOVED = 2, MOUSE = 4, KEYBOARD = 8, UPDATE = 16, DEFAULT = 31 };
    GuiEventListener(int mask = DEFAULT);
    virtual bool keyboard(int key, unsigned int modKeyMask, float x, float y, bool keydown);
protected:
    virtual ~GuiEventListener();
};

class Simulation : public zan::Referenced {
public:
    static const int DEFAULT_PRIORITY = 50;
    Simulation();
    zan::TimeStamp getTimeStamp() const;
    void setTimeStamp(zan::TimeStamp time);
    double getTimeStep() const;
    bool setTimeStep(double step);
    void setUniformGravity(const zan::Vec3& gravity);
    const zan::Vec3& getUniformGravity() const;
    bool add(zan::RigidBody* body);
    bool add(zan::Constraint* constraint);
    bool add(zanSDK::Assembly* assembly);
    bool remove(zan::RigidBody* body);
    bool remove(zan::Constraint* constraint);
    bool remove(zanSDK::Assembly* assembly);
    const zan::Vector<zan::ref_ptr<zan::RigidBody>>& getRigidBodies() const;
    const zan::Vector<zan::ref_ptr<zan::Constraint>>& getConstraints() const;
    const zan::Vector<zanSDK::AssemblyRef>& getAssemblies() const;
    zan::Vector<zanSDK::EventListenerRef> getEventListeners() const;
    zan::RigidBody* getRigidBody(const zan::Name& name) const;
    zan::Constraint* getConstraint(const zan::Name& name) const;
    zanSDK::Assembly* getAssembly(const zan::Name& name) const;
    // The bodies that diverged in the latest step: each was put back where
    // it was before that step, at rest.
    const zan::Vector<zan::ref_ptr<zan::RigidBody>>& getDivergedBodies() const;
    bool keyboard(int key, unsigned int modKeyMask, float x, float y, bool keydown);
protected:
    ~Simulation();
};

}  // namespace zanSDK

%extend zanSDK::Simulation {
    // Listeners run by descending priority, equal ones in the order added.
    bool add(zanSDK::EventListener* listener, int priority = zanSDK::Simulation::DEFAULT_PRIORITY) {
        return addListener($self, listener, priority);
    }
    bool remove(zanSDK::EventListener* listener) { return removeListener($self, listener); }
    // One step; False when it failed: ODE reported an error (logged), or
    // bodies diverged (getDivergedBodies). Other Python threads run during
    // the step, and Ctrl-C raises KeyboardInterrupt after it.
    bool stepForward() { return zanStepForward($self, 1); }
    // Steps `count` times; False when any step failed (getDivergedBodies
    // tells those of the last step). Ctrl-C ends the call with
    // KeyboardInterrupt after the step that it came in.
    bool stepForward(int count) { return zanStepForward($self, count); }
}

namespace zanPowerLine {
class PowerLine : public zanSDK::Assembly {
protected:
    ~PowerLine();
};
}  // namespace zanPowerLine

namespace zanVehicle {
class Track : public zanSDK::Assembly {
protected:
    ~Track();
};
}  // namespace zanVehicle

namespace zanTerrain {
class Terrain : public zanSDK::EventListener {
protected:
    ~Terrain();
};
}  // namespace zanTerrain

%include "zan_osg.i"

%clearnodefaultctor;
