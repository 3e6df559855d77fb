// Numbers as the engine module takes them: an integer argument takes any
// object with __index__ (a numpy integer, say), a real argument any object
// with __float__ (a numpy float32); neither takes a str or a sequence (a
// numpy array of one element is no number). Only the engine module's own
// functions take numbers this way: a module that imports it keeps its own
// rules.

%fragment("zan_numbers", "header") {
%#include <limits>

namespace {

// A whole number of type T from `input`: SWIG_OK, SWIG_TypeError for
// anything but an integer, SWIG_OverflowError for one that T cannot hold.
template <typename T>
int zanReadInteger(PyObject* input, T& value) {
    if (PyFloat_Check(input) || !PyIndex_Check(input)) {
        return SWIG_TypeError;
    }
    PyObject* index = PyNumber_Index(input);
    if (!index) {
        PyErr_Clear();
        return SWIG_TypeError;
    }
    int overflow = 0;
    const long long whole = PyLong_AsLongLongAndOverflow(index, &overflow);
    Py_DECREF(index);
    if (overflow != 0 || whole < static_cast<long long>(std::numeric_limits<T>::min()) ||
        (whole > 0 && static_cast<unsigned long long>(whole) > std::numeric_limits<T>::max())) {
        return SWIG_OverflowError;
    }
    value = static_cast<T>(whole);
    return SWIG_OK;
}

// A real from `input`: a float, an int or anything with __float__.
template <typename T>
int zanReadReal(PyObject* input, T& value) {
    PyNumberMethods* number = Py_TYPE(input)->tp_as_number;
    const bool real = PyFloat_Check(input) || PyLong_Check(input) || PyIndex_Check(input) ||
                      (number && number->nb_float);
    if (!real || PySequence_Check(input)) {
        return SWIG_TypeError;
    }
    const double read = PyFloat_AsDouble(input);
    if (read == -1.0 && PyErr_Occurred()) {
        PyErr_Clear();
        return SWIG_TypeError;
    }
    value = static_cast<T>(read);
    return SWIG_OK;
}

}  // namespace
}

%define %zan_number(TYPE, READ, PRECEDENCE)
%typemap(in, fragment="zan_numbers") TYPE {
  const int res = READ($input, $1);
  if (!SWIG_IsOK(res)) {
    %argument_fail(res, "$type", $symname, $argnum);
  }
}
%typemap(in, fragment="zan_numbers") const TYPE& (TYPE temp) {
  const int res = READ($input, temp);
  if (!SWIG_IsOK(res)) {
    %argument_fail(res, "$type", $symname, $argnum);
  }
  $1 = &temp;
}
%typemap(typecheck, precedence=PRECEDENCE, fragment="zan_numbers") TYPE, const TYPE& {
  TYPE probe;
  $1 = SWIG_IsOK(READ($input, probe)) ? 1 : 0;
}
%enddef

%zan_number(int, zanReadInteger, SWIG_TYPECHECK_INTEGER)
%zan_number(unsigned int, zanReadInteger, SWIG_TYPECHECK_INTEGER)
%zan_number(long, zanReadInteger, SWIG_TYPECHECK_INTEGER)
%zan_number(size_t, zanReadInteger, SWIG_TYPECHECK_INTEGER)
%zan_number(float, zanReadReal, SWIG_TYPECHECK_DOUBLE)
%zan_number(double, zanReadReal, SWIG_TYPECHECK_DOUBLE)
