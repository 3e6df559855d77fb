// What every Korvo module shares: standard containers and strings, one
// translation of native exceptions, and the rule by which a runtime object
// is returned as the most derived class that the shared type table knows.

// Only the type of each argument is given in the docstrings' signatures.
%feature("autodoc", "3");

%include <exception.i>
%include <std_string.i>
%include <std_shared_ptr.i>
%include <std_vector.i>
%include <std_pair.i>

// Base classes of other bundles are declared for their type-table entries
// only; their Python classes live elsewhere or nowhere.
#pragma SWIG nowarn=401

// No native exception ends the interpreter: each arrives as RuntimeError
// with its text. An exception raised by a Python method that native code
// called (a director) keeps its own Python error.
%exception {
  try {
    $action
  }
%#ifdef SWIG_DIRECTORS
  catch (const Swig::DirectorException&) {
    SWIG_fail;
  }
%#endif
  catch (const std::exception& error) {
    SWIG_exception(SWIG_RuntimeError, error.what());
  }
  catch (...) {
    SWIG_exception(SWIG_RuntimeError, "unknown native exception");
  }
}

%{
#include "korvo.runtime/Object.h"
%}

// The type-list result rule: a runtime object comes back as the most
// derived class of its type list whose shared pointer the type table knows
// with a Python class; without one, as the root class. An empty pointer is
// None. The new shared pointer is stored as the found class's: every model
// class derives singly from Korvo::Core::Object, so the object sits at the
// same address under each of them.
%fragment("korvo_object_result", "header") {
namespace {

// The type-table entry of std::shared_ptr< type > *, found by its mangled
// name, which every module that knows the type records (its spelled name
// only some do), else by that spelled name.
swig_type_info* korvoSharedPtrType(const std::string& type) {
    std::string mangled = "_p_std__shared_ptrT_";
    for (char c : type) {
        mangled += c == ':' ? '_' : c;
    }
    mangled += "_t";
    if (swig_type_info* found = SWIG_TypeQuery(mangled.c_str())) {
        return found;
    }
    return SWIG_TypeQuery(("std::shared_ptr< " + type + " > *").c_str());
}

PyObject* korvoObjectResult(std::shared_ptr<Korvo::Core::Object> object) {
    if (!object) {
        Py_RETURN_NONE;
    }
    swig_type_info* found = nullptr;
    const auto& types = object->getTypeList();
    for (auto name = types.rbegin(); name != types.rend() && !found; ++name) {
        swig_type_info* type = korvoSharedPtrType(*name);
        if (type && type->clientdata) {
            found = type;
        }
    }
    if (!found) {
        found = korvoSharedPtrType("Korvo::Core::Object");
    }
    return SWIG_NewPointerObj(new std::shared_ptr<Korvo::Core::Object>(std::move(object)), found, SWIG_POINTER_OWN);
}

template <typename T>
PyObject* korvoObjectListResult(const std::vector<std::shared_ptr<T>>& objects) {
    PyObject* list = PyList_New(objects.size());
    for (size_t i = 0; i < objects.size(); ++i) {
        PyList_SET_ITEM(list, i, korvoObjectResult(objects[i]));
    }
    return list;
}

}  // namespace
}

// Results of a runtime class TYPE (after its %shared_ptr): objects, and
// vectors of them as new Python lists, by value; or both, and references.
%define %korvo_object_value_result(TYPE...)
%typemap(out, fragment="korvo_object_result") std::shared_ptr< TYPE >, std::shared_ptr< TYPE > const
  "$result = korvoObjectResult($1);"
%enddef
%define %korvo_object_list_result(TYPE...)
%typemap(out, fragment="korvo_object_result") std::vector< std::shared_ptr< TYPE > >
  "$result = korvoObjectListResult(static_cast<const std::vector< std::shared_ptr< TYPE > >&>($1));"
%enddef
%define %korvo_object_result(TYPE...)
%korvo_object_value_result(TYPE)
%korvo_object_list_result(TYPE)
%typemap(out, fragment="korvo_object_result") std::shared_ptr< TYPE >&, std::shared_ptr< TYPE > const&
  "$result = korvoObjectResult(*$1);"
%typemap(out, fragment="korvo_object_result") std::vector< std::shared_ptr< TYPE > >&, std::vector< std::shared_ptr< TYPE > > const&
  "$result = korvoObjectListResult(*$1);"
%enddef
