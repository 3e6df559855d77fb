#pragma once

#include <Python.h>

namespace KorvoGlue {

// The interpreter lock as engine code gives it up and takes it back: a step,
// a frame, the frame loop, or a wait for a simulation that another thread
// holds. Once the interpreter ends, no such thread takes it back: in a
// finalizing interpreter that ends the thread in the middle of engine code,
// which cannot be unwound. The thread finishes its engine work and waits for
// the process to end instead, and the interpreter's exit (at its atexit,
// before it finalizes) waits for those threads, so that no engine code runs
// while the process takes itself down.
class InterpreterLock {
public:
    // Gives up this thread's lock; the state to take it back with.
    static PyThreadState* giveUp();
    // Takes the lock back; false, leaving it, when the interpreter has ended
    // for this thread.
    static bool takeBack(PyThreadState* state);
    // True once the interpreter's exit began, on every thread but the one
    // that ends it.
    static bool ending();
    // The thread waits for the process to end, touching nothing.
    [[noreturn]] static void park();
    // At the interpreter's exit, with its lock held: the threads away finish
    // their engine work (running Python listeners meanwhile) and park.
    static void atExit();

    // The simulation's wait hooks: a thread that must wait for a simulation
    // gives up the interpreter lock, which the holder may need to finish its
    // step.
    static void* beforeSimulationWait();
    static bool afterSimulationWait(void* state);
};

}  // namespace KorvoGlue
