#pragma once

#include <Python.h>

#include <functional>

namespace KorvoGlue {

// A call from Python into engine code that calls back into Python: a step,
// a frame, the frame loop. Ctrl-C raises KeyboardInterrupt in the Python
// code that runs when the signal arrives, which is often a listener: that
// interrupt is held until the engine's work is whole, and then raised by
// the call; `interrupted`, when given, asks the work to end early. Calls on
// one thread nest (a listener may step another simulation).
class EngineCall {
public:
    // Made and ended with the interpreter lock held.
    explicit EngineCall(std::function<void()> interrupted = nullptr);
    ~EngineCall();
    EngineCall(const EngineCall&) = delete;
    EngineCall& operator=(const EngineCall&) = delete;

    // For a listener whose Python call failed, with the lock held: true
    // when the error is a KeyboardInterrupt that this thread's call takes
    // over, and the listener's call is to end as if it had returned.
    static bool holdInterrupt();

    // Takes over the current Python error (the first one held wins).
    void holdError();

    bool interrupted() const { return type != nullptr; }

    // The held interrupt raised as the call's result: the Python error is
    // set again and PythonErrorPending thrown.
    void raiseHeld();

private:
    static thread_local EngineCall* current;
    EngineCall* outer;
    std::function<void()> onInterrupt;
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* traceback = nullptr;
};

}  // namespace KorvoGlue
