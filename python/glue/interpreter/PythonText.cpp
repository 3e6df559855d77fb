/*
 * Turns Python numbers, objects and errors into std::string, copying the text before the buffer or
 * object that holds it is released.
 */
#include "PythonText.h"

namespace KorvoGlue {

std::string PythonText::repr(double value) {
    // The format 'r' gives the shortest digits that read back as the same double, and the flag
    // keeps it a float: 2.0 becomes "2.0", not "2".
    char* text = PyOS_double_to_string(value, 'r', 0, Py_DTSF_ADD_DOT_0, nullptr);
    std::string written = text ? text : "?";
    PyMem_Free(text);
    return written;
}

std::string PythonText::repr(PyObject* value) {
    PyObject* text = PyObject_Repr(value);
    const char* utf8 = text ? PyUnicode_AsUTF8(text) : nullptr;
    std::string written = utf8 ? utf8 : "?";
    Py_XDECREF(text);
    PyErr_Clear();
    return written;
}

bool PythonText::read(PyObject* input, std::string& text) {
    if (!PyUnicode_Check(input)) {
        return false;
    }
    Py_ssize_t size = 0;
    const char* utf8 = PyUnicode_AsUTF8AndSize(input, &size);
    if (!utf8) {
        PyErr_Clear();
        return false;
    }
    // The explicit size keeps text after an embedded null character.
    text.assign(utf8, size);
    return true;
}

std::string PythonText::takeErrorText(const char* failure) {
    PyObject *type, *value, *traceback;
    PyErr_Fetch(&type, &value, &traceback);
    PyObject* text = value ? PyObject_Str(value) : nullptr;
    const char* utf8 = text && PyUnicode_Check(text) ? PyUnicode_AsUTF8(text) : nullptr;
    // An exception raised without arguments has an empty text, so `failure` stands in for that
    // too.
    std::string message = utf8 && *utf8 ? utf8 : failure;
    // PyErr_Fetch already cleared the original error; this drops one raised while making its text.
    PyErr_Clear();
    Py_XDECREF(text);
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(traceback);
    return message;
}

}  // namespace KorvoGlue
