#pragma once

// Engine listeners written in Python (SWIG directors) stay alive while a
// native holder holds them (KorvoGlue::ScriptHolding). Needs the wrapper's
// Swig::Director.

#include "python/glue/ScriptHolding.h"

namespace {

// The Python object behind an engine object written in Python, held by a
// reference of the interpreter's.
struct PythonScripts {
    static PyObject* of(zan::Referenced* object) {
        auto* director = dynamic_cast<Swig::Director*>(object);
        return director ? director->swig_get_self() : nullptr;
    }
    static void hold(PyObject* script) { Py_XINCREF(script); }
    static void letGo(PyObject* script) { Py_XDECREF(script); }
};

using ScriptListeners = KorvoGlue::ScriptHolding<PythonScripts>;

}  // namespace
