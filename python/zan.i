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

// Threads: a step runs without the interpreter lock, and so do the viewer's
// frame and frame loop; a listener written in Python takes it for its call.
// No other function gives it up, except to wait for a simulation that
// another thread holds. A simulation is safe to use from several threads:
// its step and every change of what it holds take its own lock.
%module(package="korvo", directors="1", threads="1") zan
%feature("nothreadallow");

%include "korvo_common.i"
%include "zan_types.i"
#ifndef SWIGIMPORTED
%include "zan_numbers.i"
#endif

%{
#include "zan/TargetSpeedController.h"
#include "zanSDK/SimulationMutex.h"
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
  if ($error != NULL && !KorvoGlue::EngineCall::holdInterrupt()) {
    Swig::DirectorMethodException::raise("Error detected when calling 'StepEventListener.METHOD'");
  }
}
%enddef
%zan_step_listener_call(preCollide)
%zan_step_listener_call(pre)
%zan_step_listener_call(post)
%zan_step_listener_call(last)

%{
#include "python/glue/interpreter/EngineCall.h"
#include "python/glue/interpreter/InterpreterLock.h"
#include "python/glue/interpreter/StepCount.h"
#include "python/glue/wrapper/EngineMembers.h"
%}

%fragment("zan_unmade_script", "header") {
%#include "python/glue/wrapper/UnmadeScripts.h"
}

// An engine class that Python subclasses: an object whose __init__ skipped
// its base's is refused with a TypeError that says so, where it would
// match no overload.
%define %zan_script_class(TYPE)
%typemap(typecheck, precedence=SWIG_TYPECHECK_POINTER, fragment="zan_unmade_script") TYPE* {
  void* vptr = 0;
  $1 = SWIG_CheckState(SWIG_ConvertPtr($input, &vptr, $descriptor, 0)) || zanUnmadeScript($input, $descriptor);
}
%typemap(in, fragment="zan_unmade_script") TYPE* (void* argp = 0, int res = 0) {
  res = SWIG_ConvertPtr($input, &argp, $descriptor, 0);
  if (!SWIG_IsOK(res)) {
    if (zanUnmadeScript($input, $descriptor)) {
      zanRefuseUnmadeScript($input);
      SWIG_fail;
    }
    %argument_fail(res, "$type", $symname, $argnum);
  }
  $1 = reinterpret_cast< TYPE * >(argp);
}
%enddef
%zan_script_class(zanSDK::EventListener)
%zan_script_class(zanOSG::ExampleApplicationListener)

// The step count of stepForward: any object, so that one that is no count
// reaches the conversion that says why.
%typemap(in) int count {
  try {
    $1 = KorvoGlue::StepCount::read($input);
  } catch (const KorvoGlue::Refusal& refusal) {
    SWIG_exception_fail(korvoRefusalError(refusal), refusal.what());
  }
}
%typemap(typecheck, precedence=SWIG_TYPECHECK_INTEGER) int count "$1 = 1;"

%init %{
  zanSDK::SimulationMutex::setWaitHooks({KorvoGlue::InterpreterLock::beforeSimulationWait, KorvoGlue::InterpreterLock::afterSimulationWait});
%}

%feature("unref") zanSDK::Simulation "releaseSimulation($this);"

// One line each on what a script calls first, after the signature.
%feature("docstring") zanSDK::Simulation
"A world of rigid bodies and joints that steps by a fixed time step (1/60 s unless set).";
%feature("docstring") zanSDK::Simulation::stepForward
"Steps once, or count times; False when a step failed (the engine logs why).";
%feature("docstring") zanSDK::Simulation::add
"Adds a body, joint, assembly or step listener (listeners by descending priority); False when another simulation holds it.";
%feature("docstring") zanSDK::Simulation::remove "Takes out what add put in; False when the simulation does not hold it.";
%feature("docstring") zanSDK::Simulation::getTimeStamp "The simulated time in seconds.";
%feature("docstring") zanSDK::Simulation::setTimeStep "Sets the time step in seconds; False (and no change) for one that is not positive.";
%feature("docstring") zanSDK::Simulation::getRigidBodies "The bodies the simulation holds, a new list.";
%feature("docstring") zan::RigidBody "A rigid body: its pose, velocities, geometries and motion control (STATIC, KINEMATICS or DYNAMICS).";
%feature("docstring") zan::RigidBody::getPosition "The position of the body's frame in world coordinates, in metres.";
%feature("docstring") zan::RigidBody::setPosition "Moves the body's frame to a position in world coordinates, in metres.";
%feature("docstring") zan::RigidBody::getRotation "The body's rotation as a quaternion (x, y, z, w).";
%feature("docstring") zan::RigidBody::getVelocity "The linear velocity of the centre of mass, in m/s.";
%feature("docstring") zanSDK::Assembly "A group of bodies, joints and assemblies, as a load returns a model.";
%feature("docstring") zanSDK::StepEventListener
"A listener of the steps: a Python subclass's preCollide, pre, post and last run in every step.";

// Engine objects are made only by the constructors declared here.
%nodefaultctor;

namespace zan {

class Referenced {
public:
    int getReferenceCount() const;
    // A copy: it stays as it is when the object goes.
    zan::Uuid getUuid() const;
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
    enum MotionControl : int { STATIC = 1, KINEMATICS = 2, DYNAMICS = 3 };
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

class Constraint2DOF : public Constraint {
protected:
    ~Constraint2DOF();
};

%include "zan_joint_kinds.i"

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
    bool remove(zan::RigidBody* body);
    bool remove(zan::Constraint* constraint);
    bool remove(zanSDK::Assembly* assembly);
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
    double getTimeStep() const;
    bool setTimeStep(double step);
    const zan::Vec3& getUniformGravity() const;
    bool add(zan::RigidBody* body);
    bool add(zan::Constraint* constraint);
    bool add(zanSDK::Assembly* assembly);
    bool remove(zan::RigidBody* body);
    bool remove(zan::Constraint* constraint);
    bool remove(zanSDK::Assembly* assembly);
    zan::Vector<zanSDK::EventListenerRef> getEventListeners() const;
    zan::RigidBody* getRigidBody(const zan::Name& name) const;
    zan::Constraint* getConstraint(const zan::Name& name) const;
    zanSDK::Assembly* getAssembly(const zan::Name& name) const;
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
    // Steps `count` times (a whole number from 0 to 2**31 - 1); False when
    // any step failed (getDivergedBodies tells those of the last step).
    // Ctrl-C ends the call with KeyboardInterrupt after the step that it
    // came in.
    bool stepForward(int count) { return zanStepForward($self, count); }

    // ValueError, naming the value, for a time that is not a finite number.
    void setTimeStamp(zan::TimeStamp time) { zanSetTimeStamp($self, time); }
    // ValueError, naming the value, for a gravity that is not a finite vector.
    void setUniformGravity(const zan::Vec3& gravity) { zanSetUniformGravity($self, gravity); }

    // What the simulation holds, read whole: another thread's change waits.
    zan::Vector<zan::ref_ptr<zan::RigidBody>> getRigidBodies() const {
        return zanReadWhole($self, &zanSDK::Simulation::getRigidBodies);
    }
    zan::Vector<zan::ref_ptr<zan::Constraint>> getConstraints() const {
        return zanReadWhole($self, &zanSDK::Simulation::getConstraints);
    }
    zan::Vector<zanSDK::AssemblyRef> getAssemblies() const { return zanReadWhole($self, &zanSDK::Simulation::getAssemblies); }
    // The bodies that diverged in the latest step: each was put back where
    // it was before that step, at rest.
    zan::Vector<zan::ref_ptr<zan::RigidBody>> getDivergedBodies() const {
        return zanReadWhole($self, &zanSDK::Simulation::getDivergedBodies);
    }
}

%extend zan::RigidBody {
    // ValueError, naming the value, for a control other than STATIC (1),
    // KINEMATICS (2) and DYNAMICS (3).
    void setMotionControl(int control) { zanSetMotionControl($self, control); }
}

%extend zan::TargetSpeedController {
    // ValueError, naming the value, for a speed that is not finite or is
    // faster than the engine's top speed.
    void setSpeed(double speed) { zanSetSpeed($self, speed); }
}

// The interpreter's exit waits for the threads that run engine code
// (korvo/_members.py registers it with atexit).
%rename(_at_exit) zanAtExit;
%inline %{
void zanAtExit() { KorvoGlue::InterpreterLock::atExit(); }
%}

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

%korvo_finish_module
