#pragma once

#include <Python.h>

#include <initializer_list>

#include "zan/Quat.h"
#include "zan/Vec3.h"

namespace KorvoGlue {

// Vectors and quaternions as Python sees them: tuples of floats, (x, y, z)
// and (x, y, z, w); any sequence of numbers of the right length is taken
// (a numpy array of that shape, say).
class PythonTuples {
public:
    // The `count` numbers of `input` into `values`; false, with no Python
    // error, for anything else (a str, a sequence of another length, or of
    // sequences).
    static bool readReals(PyObject* input, double* values, Py_ssize_t count);

    static PyObject* tuple(std::initializer_list<double> values);
    static PyObject* tuple(const zan::Vec3& v) { return tuple({v.x(), v.y(), v.z()}); }
    static PyObject* tuple(const zan::Quat& q) { return tuple({q.x(), q.y(), q.z(), q.w()}); }

    static void make(const double* v, zan::Vec3& out) { out = zan::Vec3(v[0], v[1], v[2]); }
    static void make(const double* v, zan::Quat& out) { out = zan::Quat(v[0], v[1], v[2], v[3]); }
};

}  // namespace KorvoGlue
