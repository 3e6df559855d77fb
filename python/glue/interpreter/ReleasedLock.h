#pragma once

#include <Python.h>

namespace KorvoGlue {

// The interpreter lock, given up by this thread while engine code runs.
class ReleasedLock {
public:
    ReleasedLock() { give(); }
    ~ReleasedLock() { take(); }
    ReleasedLock(const ReleasedLock&) = delete;
    ReleasedLock& operator=(const ReleasedLock&) = delete;

    // Never returns once the interpreter has ended for this thread.
    void take();
    void give();

private:
    PyThreadState* state = nullptr;
};

}  // namespace KorvoGlue
