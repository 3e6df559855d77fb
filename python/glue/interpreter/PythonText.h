#pragma once

#include <Python.h>

#include <string>

namespace KorvoGlue {

// Text from the interpreter: reprs, and the words of the current error.
class PythonText {
public:
    // Python's repr of a number.
    static std::string repr(double value);
    // Python's repr of an object; "?" when it has none.
    static std::string repr(PyObject* value);
    // The text of the current Python error, which is cleared; `failure` when
    // it has none.
    static std::string takeErrorText(const char* failure);
};

}  // namespace KorvoGlue
