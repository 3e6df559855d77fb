/*
 * Pairs each release of the interpreter lock with the process-wide count of threads away, which
 * atExit() waits on.
 */
#include "InterpreterLock.h"

#include <chrono>
#include <thread>

#include "python/glue/AwayThreads.h"

namespace KorvoGlue {

PyThreadState* InterpreterLock::giveUp() {
    PyThreadState* state = PyEval_SaveThread();
    AwayThreads::process().leave();
    return state;
}

bool InterpreterLock::takeBack(PyThreadState* state) {
    const bool goOn = !ending();
    if (goOn) {
        PyEval_RestoreThread(state);
    }
    // Counted as back even when the lock is not retaken, or the exit would wait for a thread that
    // is about to park.
    AwayThreads::process().comeBack();
    return goOn;
}

bool InterpreterLock::ending() { return AwayThreads::process().ending(PyThread_get_thread_ident()); }

void InterpreterLock::park() {
    for (;;) {
        std::this_thread::sleep_for(std::chrono::hours(1));
    }
}

void InterpreterLock::atExit() {
    AwayThreads& threads = AwayThreads::process();
    threads.beginEnding(PyThread_get_thread_ident());
    // The threads away may need the lock for their listeners, so it is free during the wait of at
    // most ten seconds.
    Py_BEGIN_ALLOW_THREADS
    threads.waitUntilAllBack(std::chrono::seconds(10));
    Py_END_ALLOW_THREADS
}

void* InterpreterLock::beforeSimulationWait() {
    return Py_IsInitialized() && PyGILState_Check() ? giveUp() : nullptr;
}

bool InterpreterLock::afterSimulationWait(void* state) {
    return !state || takeBack(static_cast<PyThreadState*>(state));
}

}  // namespace KorvoGlue
