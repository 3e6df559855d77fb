#pragma once

// A Python subclass of an engine class whose __init__ skipped its base's
// has no engine object: such an object is refused with a TypeError that
// says so, where it would match no overload. Needs the wrapper's runtime.

namespace {

// An object of a Python subclass of `type`'s class whose __init__ did not
// make the engine object (it skipped super().__init__()).
bool zanUnmadeScript(PyObject* input, swig_type_info* type) {
    auto* binding = static_cast<SwigPyClientData*>(type->clientdata);
    if (!binding || !binding->klass || PyObject_IsInstance(input, binding->klass) != 1) {
        PyErr_Clear();
        return false;
    }
    return SWIG_Python_GetSwigThis(input) == nullptr;
}

void zanRefuseUnmadeScript(PyObject* input) {
    const char* name = Py_TYPE(input)->tp_name;
    PyErr_Format(PyExc_TypeError,
                 "%s object was never made into an engine object: %s.__init__ must call super().__init__()", name,
                 name);
}

}  // namespace
