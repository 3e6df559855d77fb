/*
 * Checks a script's step count in two stages: what is no whole number is refused as Kind::Type,
 * and a whole number outside 0 to INT_MAX as Kind::Value.
 */
#include "StepCount.h"

#include <climits>
#include <string>

#include "PythonText.h"
#include "python/glue/Refusal.h"

namespace KorvoGlue {

namespace {
// A bool, Python's or numpy's: true or false, not a number of things.
bool isBool(PyObject* value) {
    // Matching numpy's types by name needs no numpy header.
    const std::string type = Py_TYPE(value)->tp_name;
    return PyBool_Check(value) || type == "numpy.bool_" || type == "numpy.bool";
}

Refusal noCount(PyObject* count) {
    return Refusal(Refusal::Kind::Type, "stepForward takes a whole number of steps, not " + PythonText::repr(count));
}
}  // namespace

int StepCount::read(PyObject* count) {
    // Python's bool is a kind of int, so without the first test True would count as one step.
    if (isBool(count) || PyFloat_Check(count) || !PyIndex_Check(count)) {
        throw noCount(count);
    }
    PyObject* whole = PyNumber_Index(count);
    if (!whole) {
        PyErr_Clear();
        throw noCount(count);
    }
    int overflow = 0;
    const long long steps = PyLong_AsLongLongAndOverflow(whole, &overflow);
    Py_DECREF(whole);
    // On overflow `steps` is -1 whatever the sign, so this test must come first: 2**70 would
    // otherwise be refused as negative.
    if (overflow > 0 || steps > INT_MAX) {
        throw Refusal(Refusal::Kind::Value, "stepForward: " + PythonText::repr(count) +
                                                " steps are more than one call takes (at most 2147483647)");
    }
    if (overflow < 0 || steps < 0) {
        throw Refusal(Refusal::Kind::Value,
                      "stepForward: " + PythonText::repr(count) + " steps: a step count must not be negative");
    }
    return int(steps);
}

}  // namespace KorvoGlue
