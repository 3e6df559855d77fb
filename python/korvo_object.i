// The runtime object model as Python sees it (korvo.korvo_object, extension
// _korvo_object): Object, the base of every model object, with its dynamic
// members; Any, the tagged value they take and give; and the vectors of
// those that the dynamic members fill. Every other module imports it, so
// that each of these classes is one Python class, whichever modules a
// script imports and in whatever order, and every model class of every
// module derives from this Object.

%module(package="korvo") korvo_object

%include "korvo_common.i"

%{
#include <locale>
#include <sstream>
#include <utility>

#include "korvo.runtime/Any.h"
#include "korvo.runtime/Object.h"
#include "python/glue/SwigTypeNames.h"
%}

%shared_ptr(Korvo::Core::Object)
%korvo_object_result(Korvo::Core::Object)

%template(StringVector) std::vector<std::string>;

// An Any that native code hands out by pointer or reference (an element of
// a list, a member of a pair) comes back as a copy of its own, so that no
// Python value points into storage that native code may change or free.
// An Any has no members that change it, so the copy is seen as the same.
%typemap(out, noblock=1) Korvo::Core::Any*, Korvo::Core::Any&, Korvo::Core::Any const& {
  $result = SWIG_NewPointerObj(($owner & SWIG_POINTER_OWN) || !$1 ? $1 : new Korvo::Core::Any(*$1),
                               $descriptor(Korvo::Core::Any *), SWIG_POINTER_OWN | ($owner & SWIG_POINTER_NOSHADOW));
}

// The lists that the dynamic members take and fill, declared before the
// classes so that their members convert Python sequences too.
namespace Korvo::Core {
class Any;
class Object;
}
%template(AnyVector) std::vector<Korvo::Core::Any>;
%korvo_list(ObjectVector, std::shared_ptr<Korvo::Core::Object>)
%template(Entry) std::pair<std::string, Korvo::Core::Any>;
%template(EntryVector) std::vector<std::pair<std::string, Korvo::Core::Any>>;

// An Any of kind Object may hold no object: an unset member.
%korvo_accept_none(std::shared_ptr<Korvo::Core::Object> value)
// The constructor tries an object first; a number or a text, which scripts
// wrap in every step, is told apart without the search for a pointer.
%typemap(typecheck, precedence=SWIG_TYPECHECK_POINTER, noblock=1) std::shared_ptr<Korvo::Core::Object> value {
  $1 = !PyFloat_Check($input) && !PyLong_Check($input) && !PyUnicode_Check($input) &&
       SWIG_CheckState(SWIG_ConvertPtr($input, 0, $descriptor(std::shared_ptr<Korvo::Core::Object> *), 0));
}

namespace Korvo::Core {

enum class AnyType : int { Int = 0, Real = 1, Bool = 2, String = 3, Object = 4, Array = 5, Undefined = 6 };

// A value of one of the kinds Int, Real, Bool, String, Object, Array or
// Undefined (the default).
class Any {
public:
    Any();
    Any(double value);
    Any(long value);
    Any(bool value);
    Korvo::Core::AnyType getType() const;
    bool isInt() const;
    bool isReal() const;
    bool isBool() const;
    bool isString() const;
    bool isObject() const;
    bool isArray() const;
    bool isUndefined() const;
    // Each raises RuntimeError when the kind does not fit; asReal also takes an Int.
    double asReal() const;
    long asInt() const;
    bool asBool() const;
    std::string asString() const;
    std::shared_ptr<Korvo::Core::Object> asObject() const;
};

}  // namespace Korvo::Core

%extend Korvo::Core::Any {
    Any(const std::string& value) { return new Korvo::Core::Any(std::string(value)); }
    Any(std::shared_ptr<Korvo::Core::Object> value) { return new Korvo::Core::Any(std::move(value)); }
    // An Array of copies of the values, from an AnyVector or a sequence of Any.
    Any(const std::vector<Korvo::Core::Any>& values) {
        return new Korvo::Core::Any(std::vector<Korvo::Core::Any>(values));
    }
    // The elements, as a tuple of copies.
    std::vector<Korvo::Core::Any> asArray() const { return $self->asArray(); }
    std::string __repr__() const {
        std::ostringstream text;
        text.imbue(std::locale::classic());
        text << *$self;
        return text.str();
    }
}

%clear std::shared_ptr<Korvo::Core::Object> value;

// Two readers and a writer that say nothing of a name that is wrong.
%feature("docstring") Korvo::Core::Object::getObject
"The object at the dotted member path below this one, or None where the path names no object (a missing member, a number, a list); nothing is raised or logged, so a misspelt path gives None.";
%feature("docstring") Korvo::Core::Object::setDynamic
"Sets the member `name` to `value`. A name the object's class does not declare is stored as a member of that name, as the members a model adds are; nothing is raised or logged, so check the name against docs/types.md.";

namespace Korvo::Core {

class Object {
public:
    Object();
    virtual ~Object();
    virtual void setDynamic(const std::string& name, Korvo::Core::Any&& value);
    virtual void extractObjectFieldsTo(std::vector<std::shared_ptr<Korvo::Core::Object>>& out) const;
    virtual void extractEntriesTo(std::vector<std::pair<std::string, Korvo::Core::Any>>& out) const;
    virtual Korvo::Core::Any getDynamic(const std::string& name) const;
    virtual Korvo::Core::Any callDynamic(const std::string& name, const std::vector<Korvo::Core::Any>& args);
    virtual void triggerOnInit();

    // The class names from "Korvo::Core::Object" to the object's own.
    const std::vector<std::string>& getTypeList() const;
    std::string getName() const;
    std::shared_ptr<Korvo::Core::Object> getOwner() const;
    bool isInitialized() const;
    // Dotted member paths below the object.
    std::shared_ptr<Korvo::Core::Object> getObject(const std::string& path) const;
    double getNumber(const std::string& path) const;
    std::string getString(const std::string& path) const;
    bool getBool(const std::string& path) const;
    std::string toJson() const;
};

}  // namespace Korvo::Core

// Every Python class that the modules of the process have registered, by
// each native spelling of its type without the pointer ("zanSDK::Simulation",
// "std::shared_ptr< Korvo::Core::Object >"): what korvo/_signatures.py
// turns the native types of the docstrings into.
%rename(_registered_classes) korvoRegisteredClasses;
%{
#include "python/glue/wrapper/RegisteredClasses.h"
%}
PyObject* korvoRegisteredClasses();

%korvo_finish_module
