// How engine values cross into Python, for the engine module and for every
// module that imports it: names as str, vectors and quaternions as tuples,
// UUIDs as Uuid proxies, and engine objects as handles that hold one
// reference each, typed as the most derived class the type table knows.

// In a fragment, so that every module whose functions take or return engine
// objects includes the engine's headers, importing modules too.
%fragment("zan_headers", "header") %{
#include <cstdlib>
#include <cxxabi.h>
#include <string>
#include <typeinfo>

#include "python/glue/UuidText.h"
#include "zan/Constraint.h"
#include "zan/JointKindClasses.h"
#include "zan/Name.h"
#include "zan/ObserverFrame.h"
#include "zan/Quat.h"
#include "zan/RigidBody.h"
#include "zan/TargetSpeedController.h"
#include "zan/Uuid.h"
#include "zan/Vec3.h"
#include "zan/ref_ptr.h"
#include "zanCollide/Geometry.h"
#include "zanCollide/Shape.h"
#include "zanPowerLine/PowerLine.h"
#include "zanSDK/Assembly.h"
#include "zanSDK/EventListener.h"
#include "zanSDK/GuiEventListener.h"
#include "zanSDK/Simulation.h"
#include "zanSDK/StepEventListener.h"
#include "zanTerrain/Terrain.h"
#include "zanVehicle/Track.h"
#include "zanOSG/ExampleApplication.h"
#include "zanOSG/ExampleApplicationListener.h"
#include <osg/Group>
%}
%fragment("zan_headers");

namespace zan {
typedef double Real;
typedef double TimeStamp;
template <typename T> class ref_ptr;
class Name;
class Vec3;
class Quat;
}

%fragment("zan_handles", "header", fragment="zan_headers", fragment="korvo_type_cache") {
%#include "python/glue/wrapper/EngineHandles.h"
}

// Engine objects of class TYPE: results hold a reference; engine references
// (zan::ref_ptr) convert like pointers; vectors of references come back as
// lists.
%define %zan_referenced(TYPE...)
%typemap(out, fragment="zan_handles") TYPE* "$result = zanHandle($1, $descriptor(TYPE *), $owner);"
%typemap(out, fragment="zan_handles") zan::ref_ptr< TYPE > "$result = zanHandle($1.get(), $descriptor(TYPE *));"
%typemap(out, fragment="zan_handles") const zan::ref_ptr< TYPE >&
  "$result = zanHandle($1->get(), $descriptor(TYPE *));"
%typemap(in) zan::ref_ptr< TYPE > (void* argp = 0, int res = 0) {
  res = SWIG_ConvertPtr($input, &argp, $descriptor(TYPE *), 0);
  if (!SWIG_IsOK(res)) {
    %argument_fail(res, "$type", $symname, $argnum);
  }
  $1 = reinterpret_cast< TYPE * >(argp);
}
%typemap(in) const zan::ref_ptr< TYPE >& (void* argp = 0, int res = 0, zan::ref_ptr< TYPE > temp) {
  res = SWIG_ConvertPtr($input, &argp, $descriptor(TYPE *), 0);
  if (!SWIG_IsOK(res)) {
    %argument_fail(res, "$type", $symname, $argnum);
  }
  temp = reinterpret_cast< TYPE * >(argp);
  $1 = &temp;
}
%typemap(typecheck, precedence=SWIG_TYPECHECK_POINTER) zan::ref_ptr< TYPE >, const zan::ref_ptr< TYPE >& {
  void* vptr = 0;
  $1 = SWIG_CheckState(SWIG_ConvertPtr($input, &vptr, $descriptor(TYPE *), 0));
}
%typemap(out, fragment="zan_handles") std::vector< zan::ref_ptr< TYPE > >, zan::Vector< zan::ref_ptr< TYPE > >
  "$result = zanHandles(static_cast<const std::vector< zan::ref_ptr< TYPE > >&>($1), $descriptor(TYPE *));"
%typemap(out, fragment="zan_handles") const std::vector< zan::ref_ptr< TYPE > >&, const zan::Vector< zan::ref_ptr< TYPE > >&
  "$result = zanHandles(*$1, $descriptor(TYPE *));"
%enddef

// Names are text.
%typemap(in, fragment="korvo_text") zan::Name (std::string text) {
  if (!KorvoGlue::PythonText::read($input, text)) {
    %argument_fail(SWIG_TypeError, "$type", $symname, $argnum);
  }
  $1 = zan::Name(text);
}
%typemap(in, fragment="korvo_text") const zan::Name& (std::string text, zan::Name temp) {
  if (!KorvoGlue::PythonText::read($input, text)) {
    %argument_fail(SWIG_TypeError, "$type", $symname, $argnum);
  }
  temp = zan::Name(text);
  $1 = &temp;
}
%typemap(typecheck, precedence=SWIG_TYPECHECK_STRING) zan::Name, const zan::Name& "$1 = PyUnicode_Check($input) ? 1 : 0;"
%typemap(out) zan::Name "$result = SWIG_FromCharPtrAndSize($1.str().data(), $1.str().size());"
%typemap(out) const zan::Name& "$result = SWIG_FromCharPtrAndSize($1->str().data(), $1->str().size());"

// Vectors and quaternions are tuples of floats; any sequence of numbers of
// the right length is accepted (a numpy array of that shape, say).
%fragment("zan_tuples", "header", fragment="zan_headers") {
%#include "python/glue/interpreter/PythonTuples.h"
}

%define %zan_real_tuple(TYPE, COUNT)
%typemap(in, fragment="zan_tuples") TYPE (double v[COUNT]) {
  if (!KorvoGlue::PythonTuples::readReals($input, v, COUNT)) {
    %argument_fail(SWIG_TypeError, "$type", $symname, $argnum);
  }
  KorvoGlue::PythonTuples::make(v, $1);
}
%typemap(in, fragment="zan_tuples") const TYPE& (double v[COUNT], TYPE temp) {
  if (!KorvoGlue::PythonTuples::readReals($input, v, COUNT)) {
    %argument_fail(SWIG_TypeError, "$type", $symname, $argnum);
  }
  KorvoGlue::PythonTuples::make(v, temp);
  $1 = &temp;
}
%typemap(typecheck, precedence=SWIG_TYPECHECK_DOUBLE_ARRAY, fragment="zan_tuples") TYPE, const TYPE& {
  double v[COUNT];
  $1 = KorvoGlue::PythonTuples::readReals($input, v, COUNT) ? 1 : 0;
}
%typemap(out, fragment="zan_tuples") TYPE "$result = KorvoGlue::PythonTuples::tuple($1);"
%typemap(out, fragment="zan_tuples") const TYPE& "$result = KorvoGlue::PythonTuples::tuple(*$1);"
%enddef

%zan_real_tuple(zan::Vec3, 3)
%zan_real_tuple(zan::Quat, 4)

%zan_referenced(zan::Referenced)
%zan_referenced(zan::Frame)
%zan_referenced(zan::RigidBody)
%zan_referenced(zan::ObserverFrame)
%zan_referenced(zan::Constraint)
%zan_referenced(zan::ElementaryConstraint)
%zan_referenced(zan::TargetSpeedController)
%zan_referenced(zanCollide::Shape)
%zan_referenced(zanCollide::Geometry)
%zan_referenced(zanSDK::Assembly)
%zan_referenced(zanSDK::Simulation)
%zan_referenced(zanSDK::EventListener)
%zan_referenced(zanSDK::StepEventListener)
%zan_referenced(zanSDK::GuiEventListener)
%zan_referenced(zanPowerLine::PowerLine)
%zan_referenced(zanVehicle::Track)
%zan_referenced(zanTerrain::Terrain)

namespace zanSDK {
class Simulation;
class Assembly;
class EventListener;
typedef zan::ref_ptr<zanSDK::Assembly> AssemblyRef;
typedef zan::ref_ptr<zanSDK::EventListener> EventListenerRef;
}
namespace zanCollide {
class Shape;
typedef zan::ref_ptr<zanCollide::Shape> ShapeRef;
}
namespace zan {
class RigidBody;
typedef zan::ref_ptr<zan::RigidBody> RigidBodyRef;
}
namespace zanPowerLine {
class PowerLine;
typedef zan::ref_ptr<zanPowerLine::PowerLine> PowerLineRef;
}
namespace zanVehicle {
class Track;
typedef zan::ref_ptr<zanVehicle::Track> TrackRef;
}
namespace zanTerrain {
class Terrain;
typedef zan::ref_ptr<zanTerrain::Terrain> TerrainRef;
}

// Every engine object is counted by reference: a proxy made by a
// constructor holds the first reference, and dropping a proxy releases the
// reference it holds (an empty one holds none).
%feature("ref") zan::Referenced "$this->ref();"
%feature("unref") zan::Referenced "if ($this) $this->unref();"

namespace zan {

// A 128-bit identifier; str() is its 8-4-4-4-12 text.
class Uuid {
public:
    Uuid();
    std::string str() const;
    bool isNil() const;
};

}  // namespace zan

%extend zan::Uuid {
    // From its text form, in either case; ValueError, naming the text, for
    // one that is not a UUID.
    Uuid(const std::string& text) { return new zan::Uuid(KorvoGlue::UuidText::parse(text)); }
    std::string __str__() const { return $self->str(); }
    bool __eq__(const zan::Uuid& other) const { return *$self == other; }
    bool __ne__(const zan::Uuid& other) const { return *$self != other; }
    size_t __hash__() const { return std::hash<zan::Uuid>()(*$self); }
}
