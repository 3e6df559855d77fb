/*
 * Reads a Python sequence into an array of doubles, and builds a tuple of floats from a list of
 * them.
 */
#include "PythonTuples.h"

namespace KorvoGlue {

bool PythonTuples::readReals(PyObject* input, double* values, Py_ssize_t count) {
    // A str is a sequence too, so it is ruled out separately.
    if (!PySequence_Check(input) || PyUnicode_Check(input) || PySequence_Size(input) != count) {
        PyErr_Clear();
        return false;
    }
    // Numbers only: a sequence of sequences (an array of another shape) is none.
    for (Py_ssize_t i = 0; i < count; ++i) {
        PyObject* item = PySequence_GetItem(input, i);
        const bool nested = item && PySequence_Check(item);
        // PyFloat_AsDouble also returns -1.0 on failure, so only PyErr_Occurred tells that from a
        // real -1.0. Items read before a failure stay in `values`.
        values[i] = item && !nested ? PyFloat_AsDouble(item) : -1.0;
        Py_XDECREF(item);
        if (nested || PyErr_Occurred()) {
            PyErr_Clear();
            return false;
        }
    }
    return true;
}

PyObject* PythonTuples::tuple(std::initializer_list<double> values) {
    PyObject* tuple = PyTuple_New(values.size());
    Py_ssize_t i = 0;
    for (double value : values) {
        PyTuple_SET_ITEM(tuple, i++, PyFloat_FromDouble(value));
    }
    return tuple;
}

}  // namespace KorvoGlue
