/*
 * Alternates between engine steps without the interpreter lock and short checks with it, where
 * held interrupts and signals surface.
 */
#include "StepLoop.h"

#include <Python.h>

#include <chrono>

#include "EngineCall.h"
#include "InterpreterLock.h"
#include "ReleasedLock.h"
#include "python/glue/PythonErrorPending.h"

namespace KorvoGlue {

bool StepLoop::run(int count, const std::function<bool()>& step) {
    using Clock = std::chrono::steady_clock;
    const auto interval = std::chrono::milliseconds(10);
    // Declared before `lock`, so that it is destroyed after the lock is taken back, which
    // releasing Python references needs.
    EngineCall call;
    ReleasedLock lock;
    bool sound = true;
    auto checked = Clock::now();
    for (int i = 0; i < count && !InterpreterLock::ending(); ++i) {
        lock.give();
        // step() stands first, so that it runs even after an unsound step.
        sound = step() && sound;
        if (i + 1 < count && !call.interrupted() && Clock::now() - checked < interval) {
            continue;
        }
        lock.take();
        checked = Clock::now();
        call.raiseHeld();
        if (PyErr_CheckSignals() < 0) {
            throw PythonErrorPending();
        }
    }
    lock.take();
    return sound;
}

}  // namespace KorvoGlue
