#pragma once

#include <Python.h>

#include <stdexcept>
#include <string>

#include "PythonText.h"

namespace KorvoGlue {

// A Python callable that native code holds and calls: called with the
// interpreter lock taken, its Python error thrown as a native
// std::runtime_error with the error's text.
class PythonCallable {
public:
    explicit PythonCallable(PyObject* callable) : callable(callable) { Py_INCREF(callable); }
    PythonCallable(const PythonCallable& other) : callable(other.callable) { Py_INCREF(callable); }
    PythonCallable& operator=(const PythonCallable&) = delete;
    ~PythonCallable();

    // Calls it with the argument that `makeArgument` makes (a new
    // reference, taken over), both with the lock held; `failure` words the
    // error when the Python one has no text. `holdError`, when given, may
    // take the error over (with the lock held): the call then ends as if
    // the callable had returned.
    template <typename MakeArgument>
    void operator()(MakeArgument makeArgument, const char* failure, bool (*holdError)() = nullptr) const {
        PyGILState_STATE state = PyGILState_Ensure();
        PyObject* argument = makeArgument();
        PyObject* result = argument ? PyObject_CallFunctionObjArgs(callable, argument, nullptr) : nullptr;
        Py_XDECREF(argument);
        if (result || (holdError && holdError())) {
            Py_XDECREF(result);
            PyGILState_Release(state);
            return;
        }
        const std::string message = PythonText::takeErrorText(failure);
        PyGILState_Release(state);
        throw std::runtime_error(message);
    }

private:
    PyObject* callable;
};

}  // namespace KorvoGlue
