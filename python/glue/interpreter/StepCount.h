#pragma once

#include <Python.h>

namespace KorvoGlue {

// The step count of stepForward(count), as a script gives it.
class StepCount {
public:
    // A whole number that an int holds, not negative: any integer (one with
    // __index__), but not a bool or a float. Refusal (a TypeError for what
    // is no count, a ValueError for one out of range) naming the value.
    static int read(PyObject* count);
};

}  // namespace KorvoGlue
