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
    // The UTF-8 text of a str, read from the str's own UTF-8 form (no bytes
    // object, no copy on the heap besides `text`); false, with no Python
    // error, for anything else and for a str that has none (a lone
    // surrogate).
    static bool read(PyObject* input, std::string& text);
    // The text of the current Python error, which is cleared; `failure` when
    // it has none.
    static std::string takeErrorText(const char* failure);
};

}  // namespace KorvoGlue
