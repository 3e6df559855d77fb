/*
 * Runs the viewer's scene building, single frames and frame loop, each under an EngineCall that
 * raises a held interrupt after the engine returns. Frames and the loop give up the interpreter
 * lock, while scene building keeps it. In the loop, a listener also checks for signals before each
 * frame.
 */
#include "FrameLoop.h"

#include <Python.h>

#include "EngineCall.h"
#include "InterpreterLock.h"
#include "ReleasedLock.h"
#include "zanOSG/ExampleApplication.h"
#include "zanOSG/ExampleApplicationListener.h"

namespace KorvoGlue {

namespace {

// While the frame loop runs from Python: Python's signals are handled once
// a frame, and the loop stops when the interpreter ends.
class SignalWatch : public zanOSG::ExampleApplicationListener {
public:
    explicit SignalWatch(EngineCall& call) : call(call) {}

    void preFrame(zanOSG::ExampleApplication* app) override {
        if (InterpreterLock::ending()) {
            app->stop();
            return;
        }
        // The loop runs without the interpreter lock, which PyErr_CheckSignals needs.
        const PyGILState_STATE state = PyGILState_Ensure();
        if (PyErr_CheckSignals() < 0) {
            // This also runs the callback given in run(), which stops the application.
            call.holdError();
        }
        PyGILState_Release(state);
    }

private:
    EngineCall& call;
};

// The watch, taken off the application however the loop ends.
class WatchedLoop {
public:
    WatchedLoop(zanOSG::ExampleApplication* app, EngineCall& call) : app(app), watch(new SignalWatch(call)) {
        app->addListener(watch.get());
    }
    ~WatchedLoop() { app->removeListener(watch.get()); }
    WatchedLoop(const WatchedLoop&) = delete;
    WatchedLoop& operator=(const WatchedLoop&) = delete;

private:
    zanOSG::ExampleApplication* app;
    const zan::ref_ptr<SignalWatch> watch;
};

}  // namespace

void FrameLoop::buildScene(zanOSG::ExampleApplication* app, Build build) {
    EngineCall call;
    (app->*build)();
    call.raiseHeld();
}

bool FrameLoop::frame(zanOSG::ExampleApplication* app) {
    EngineCall call;
    bool stepped = false;
    {
        // The inner scope takes the lock back before raiseHeld() sets a Python error.
        ReleasedLock lock;
        stepped = app->frame();
    }
    call.raiseHeld();
    return stepped;
}

int FrameLoop::run(zanOSG::ExampleApplication* app) {
    EngineCall call([app] { app->stop(); });
    int status = 0;
    {
        // Destroyed in reverse order: the lock is taken back first, then the listener is removed,
        // both before raiseHeld() may throw.
        const WatchedLoop watched(app, call);
        ReleasedLock lock;
        status = app->run();
    }
    call.raiseHeld();
    return status;
}

}  // namespace KorvoGlue
