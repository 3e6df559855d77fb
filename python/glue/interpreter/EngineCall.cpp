/*
 * Keeps this thread's running engine calls as a chain linked through `outer`, so that a
 * KeyboardInterrupt from a listener goes to the innermost call, which raises it once its work is
 * done.
 */
#include "EngineCall.h"

#include <utility>

#include "python/glue/PythonErrorPending.h"

namespace KorvoGlue {

thread_local EngineCall* EngineCall::current = nullptr;

EngineCall::EngineCall(std::function<void()> interrupted) : outer(current), onInterrupt(std::move(interrupted)) {
    current = this;
}

EngineCall::~EngineCall() {
    current = outer;
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(traceback);
}

bool EngineCall::holdInterrupt() {
    if (!current || !PyErr_ExceptionMatches(PyExc_KeyboardInterrupt)) {
        return false;
    }
    current->holdError();
    return true;
}

void EngineCall::holdError() {
    // The first error stays held; a later one is dropped, though `onInterrupt` runs again.
    if (type) {
        PyErr_Clear();
    } else {
        PyErr_Fetch(&type, &value, &traceback);
    }
    if (onInterrupt) {
        onInterrupt();
    }
}

void EngineCall::raiseHeld() {
    if (type) {
        PyErr_Restore(type, value, traceback);
        // PyErr_Restore took over the references, so the destructor must not release them again.
        type = value = traceback = nullptr;
        throw PythonErrorPending();
    }
}

}  // namespace KorvoGlue
