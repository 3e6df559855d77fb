// What every Korvo module shares: standard containers and strings, one
// translation of native exceptions, the refusal of None where native code
// needs an object, lists and iterators that no use can take outside their
// list, and the rule by which a runtime object is returned as the most
// derived class that the shared type table knows.

// Only the type of each argument is given in the docstrings' signatures.
%feature("autodoc", "3");

// No native exception ends the interpreter: each arrives as RuntimeError
// with its text, from the standard containers and iterators too (so it
// comes before them), and a refusal as its own kind
// (python/glue/wrapper/NativeErrors.h).
%header %{
#include "python/glue/wrapper/NativeErrors.h"
%}
%exception {
  try {
    $action
  }
  catch (...) {
    korvoSetNativeError();
    SWIG_fail;
  }
}

// Nothing native ends the interpreter: None (or an empty pointer) where
// native code needs an object is refused before native code runs, with the
// argument's name, number and type. Pointers are refused when null, smart
// pointers when empty; other values pass. An argument for which None has a
// meaning of its own says so with %korvo_accept_none.
%fragment("korvo_null_check", "header") {
%#include "python/glue/NullArgument.h"
}
%define %korvo_refuse_null(VALUE)
  if (KorvoGlue::NullArgument::isNull(VALUE) && !KorvoGlue::NullArgument::isDestructor("$symname")) {
    SWIG_exception_fail(SWIG_ValueError, "invalid null pointer in method '$symname', argument $argnum ($1_name) of type '$1_type'");
  }
%enddef
%typemap(check, noblock=1, fragment="korvo_null_check") SWIGTYPE *, SWIGTYPE { %korvo_refuse_null($1) }
%typemap(check, noblock=1, fragment="korvo_null_check") SWIGTYPE &, SWIGTYPE && { %korvo_refuse_null(*$1) }

// PARAMETER (a type and a name) takes None: native code gives an empty
// pointer a meaning of its own there.
%define %korvo_accept_none(PARAMETER...)
%typemap(check) PARAMETER "";
%enddef

// A value that native code takes by rvalue reference is moved from a copy:
// the Python value it came from stays valid and unchanged.
%typemap(in, noblock=1) SWIGTYPE && (void* argp = 0, int res = 0, $*1_ltype copy) {
  res = SWIG_ConvertPtr($input, &argp, $descriptor, %convertptr_flags);
  if (!SWIG_IsOK(res)) {
    %argument_fail(res, "$type", $symname, $argnum);
  }
  if (!argp) {
    %argument_nullref("$type", $symname, $argnum);
  }
  copy = *%reinterpret_cast(argp, $ltype);
  $1 = &copy;
}
%typemap(freearg) SWIGTYPE && ""

// The iterator members that move an iterator return that iterator: its
// own Python object, not a second one that would point at it once the
// first was gone (as in v.begin().incr().value()). (The in-place
// operators hand the ownership over to their result already.)
%typemap(out, noblock=1) swig::SwigPyIterator *incr, swig::SwigPyIterator *decr, swig::SwigPyIterator *advance {
  if (static_cast<void*>($1) == static_cast<void*>(arg1)) {
    Py_INCREF(swig_obj[0]);
    $result = swig_obj[0];
  } else {
    $result = SWIG_NewPointerObj($1, $descriptor, $owner);
  }
}

// The iterators' own native errors ("bad iterator type" for iterators of
// two lists) arrive as RuntimeError with their text, like every other one.
%typemap(throws, noblock=1) std::invalid_argument {
  SWIG_exception_fail(SWIG_RuntimeError, $1.what());
}

// Proxies are made without the costs of SWIG's own way
// (python/glue/wrapper/ProxyMaking.h).
%header %{
#include "python/glue/wrapper/ProxyMaking.h"
%}

%include <exception.i>
%include <std_string.i>

// Text from a str: its UTF-8 form, which the str keeps, without the bytes
// object and the string on the heap that SWIG's conversion makes for every
// argument.
%fragment("korvo_text", "header") {
%#include "python/glue/interpreter/PythonText.h"
}
// Anything else that SWIG takes for a string (a pointer object of one) is
// taken its way.
%typemap(in, noblock=1, fragment="korvo_text") const std::string& (std::string text, int res = SWIG_OLDOBJ) {
  if (PyUnicode_Check($input)) {
    if (!KorvoGlue::PythonText::read($input, text)) {
      %argument_fail(SWIG_TypeError, "$type", $symname, $argnum);
    }
    $1 = &text;
  } else {
    std::string* given = 0;
    res = SWIG_AsPtr_std_string($input, &given);
    if (!SWIG_IsOK(res)) {
      %argument_fail(res, "$type", $symname, $argnum);
    }
    if (!given) {
      %argument_nullref("$type", $symname, $argnum);
    }
    $1 = given;
  }
}
%typemap(freearg, noblock=1) const std::string& {
  if (SWIG_IsNewObj(res$argnum)) {
    delete $1;
  }
}
%include <std_shared_ptr.i>
%include <std_vector.i>
%include <std_pair.i>

// Base classes of other bundles are declared for their type-table entries
// only; their Python classes live elsewhere or nowhere.
#pragma SWIG nowarn=401

%include "korvo_list.i"

// As each module starts: the name "this" interned, and the shared type
// table held (python/glue/wrapper/ModuleStart.h).
%header %{
#include "python/glue/wrapper/ModuleStart.h"
%}
%init %{
  korvoInternThisName();
  korvoHoldTypeTable();
%}

// A Python callable that native code holds and calls (KorvoGlue::PythonCallable).
%fragment("korvo_python_callable", "header") {
%#include "python/glue/interpreter/PythonCallable.h"
}

%{
#include "korvo.runtime/Object.h"
%}

// What the shared type table answers for a class, remembered by each
// module (its query cache, by class instead of by name) in a
// KorvoGlue::TypeCache; a Python class registered later is seen because
// the users read it from the entry at every use.
%fragment("korvo_type_cache", "header") {
%#include "python/glue/wrapper/TypeTableGeneration.h"
}

// The type-list result rule (python/glue/wrapper/ObjectResults.h): a runtime
// object comes back as the most derived class that the type table knows.
%fragment("korvo_object_result", "header", fragment="korvo_type_cache") {
%#include "python/glue/wrapper/ObjectResults.h"
}

// Results of a runtime class TYPE (after its %shared_ptr): objects, and
// vectors of them as new Python lists, by value; or both, and references.
%define %korvo_object_value_result(TYPE...)
%typemap(out, fragment="korvo_object_result") std::shared_ptr< TYPE >, std::shared_ptr< TYPE > const
  "$result = korvoObjectResult(std::move($1)); if (!$result) SWIG_fail;"
%enddef
%define %korvo_object_list_result(TYPE...)
%typemap(out, fragment="korvo_object_result") std::vector< std::shared_ptr< TYPE > >
  "$result = korvoObjectListResult(static_cast<std::vector< std::shared_ptr< TYPE > >&&>($1)); if (!$result) SWIG_fail;"
%enddef
%define %korvo_object_result(TYPE...)
%korvo_object_value_result(TYPE)
%korvo_object_list_result(TYPE)
%typemap(out, fragment="korvo_object_result") std::shared_ptr< TYPE >&, std::shared_ptr< TYPE > const&
  "$result = korvoObjectResult(*$1); if (!$result) SWIG_fail;"
%typemap(out, fragment="korvo_object_result") std::vector< std::shared_ptr< TYPE > >&, std::vector< std::shared_ptr< TYPE > > const&
  "$result = korvoObjectListResult(*$1); if (!$result) SWIG_fail;"
%enddef

// The last line of every module: korvo/_proxies.py gives its functions and
// methods their Python signatures, some classes their reprs and the list
// classes their copies, and refuses to pickle its objects.
%define %korvo_finish_module
%pythoncode %{
from ._proxies import finish as _finish
_finish(globals())
del _finish
%}
%enddef
