#include "PythonCallable.h"

namespace KorvoGlue {

namespace {
// Whether the interpreter finalizes: its end has begun.
bool finalizing() {
#if PY_VERSION_HEX >= 0x030D0000
    return Py_IsFinalizing();
#else
    return _Py_IsFinalizing();
#endif
}
}  // namespace

PythonCallable::~PythonCallable() {
    // Only the thread that ends the interpreter, which holds its lock, may
    // take the lock once it finalizes: elsewhere the callable is left.
    if (Py_IsInitialized() && !(finalizing() && !PyGILState_Check())) {
        PyGILState_STATE state = PyGILState_Ensure();
        Py_DECREF(callable);
        PyGILState_Release(state);
    }
}

}  // namespace KorvoGlue
