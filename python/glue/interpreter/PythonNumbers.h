#pragma once

#include <Python.h>

#include <limits>

namespace KorvoGlue {

// Numbers as the engine module takes them: an integer argument takes any
// object with __index__ (a numpy integer, say), a real argument any object
// with __float__ (a numpy float32); neither takes a str or a sequence (a
// numpy array of one element is no number).
class PythonNumbers {
public:
    enum class Read { Taken, NotANumber, OutOfRange };

    // A whole number of type T: NotANumber for anything but an integer,
    // OutOfRange for one that T cannot hold.
    template <typename T>
    static Read integer(PyObject* input, T& value) {
        value = T();  // written on every path, so that no caller reads it unset
        if (PyFloat_Check(input) || !PyIndex_Check(input)) {
            return Read::NotANumber;
        }
        PyObject* index = PyNumber_Index(input);
        if (!index) {
            PyErr_Clear();
            return Read::NotANumber;
        }
        int overflow = 0;
        const long long whole = PyLong_AsLongLongAndOverflow(index, &overflow);
        Py_DECREF(index);
        if (overflow != 0 || whole < static_cast<long long>(std::numeric_limits<T>::min()) ||
            (whole > 0 && static_cast<unsigned long long>(whole) > std::numeric_limits<T>::max())) {
            return Read::OutOfRange;
        }
        value = static_cast<T>(whole);
        return Read::Taken;
    }

    // A real: a float, an int or anything with __float__.
    template <typename T>
    static Read real(PyObject* input, T& value) {
        value = T();  // written on every path, so that no caller reads it unset
        PyNumberMethods* number = Py_TYPE(input)->tp_as_number;
        const bool real = PyFloat_Check(input) || PyLong_Check(input) || PyIndex_Check(input) ||
                          (number && number->nb_float);
        if (!real || PySequence_Check(input)) {
            return Read::NotANumber;
        }
        const double read = PyFloat_AsDouble(input);
        if (read == -1.0 && PyErr_Occurred()) {
            PyErr_Clear();
            return Read::NotANumber;
        }
        value = static_cast<T>(read);
        return Read::Taken;
    }
};

}  // namespace KorvoGlue
