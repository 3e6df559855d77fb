#pragma once

#include <functional>

namespace KorvoGlue {

// Steps a simulation from Python, `count` times.
class StepLoop {
public:
    // Runs `step` `count` times and returns whether every step was sound.
    // The steps run without the interpreter lock, so other Python threads
    // run meanwhile; every few milliseconds, and after the last step, the
    // lock is taken back for Python to handle its signals. A Python error
    // (KeyboardInterrupt from Ctrl-C) ends the call after a whole step,
    // thrown as PythonErrorPending. Once the interpreter ends, the thread
    // steps no further.
    static bool run(int count, const std::function<bool()>& step);
};

}  // namespace KorvoGlue
