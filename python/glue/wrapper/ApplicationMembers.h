#pragma once

// The viewer application's members that the viewer module writes itself:
// its scene builder written in Python, adding and removing frame listeners
// written in Python, and its last release. Needs the wrapper's
// Swig::Director.

#include <stdexcept>

#include "python/glue/interpreter/EngineCall.h"
#include "python/glue/interpreter/PythonCallable.h"
#include "python/glue/wrapper/EngineHandles.h"
#include "python/glue/wrapper/ScriptListeners.h"
#include "zanOSG/ExampleApplication.h"

namespace {

// The scene builder: a callable that takes the application and builds the
// scene into its simulation and scene root, at loadScene and at every
// reload. An error it raises becomes a native one, which the application
// logs.
void zanSetSceneBuilder(zanOSG::ExampleApplication* app, PyObject* builder) {
    if (!PyCallable_Check(builder)) {
        throw std::invalid_argument("the scene builder must be callable");
    }
    const KorvoGlue::PythonCallable call(builder);
    // A Ctrl-C while it builds ends the frame loop (or the load that a
    // script called) with KeyboardInterrupt once the build is over.
    app->setSceneBuilder([call](zanOSG::ExampleApplication& built) {
        call([&built] { return zanHandle(&built, SWIG_TypeQuery("zanOSG::ExampleApplication *")); },
             "error in the scene builder", KorvoGlue::EngineCall::holdInterrupt);
    });
}

bool addFrameListener(zanOSG::ExampleApplication* app, zanOSG::ExampleApplicationListener* listener) {
    return ScriptListeners::hold(app->addListener(listener), listener);
}

bool removeFrameListener(zanOSG::ExampleApplication* app, zanOSG::ExampleApplicationListener* listener) {
    return ScriptListeners::release(
        listener, [app](zanOSG::ExampleApplicationListener* held) { return app->removeListener(held); });
}

void releaseApplication(zanOSG::ExampleApplication* app) {
    ScriptListeners::releaseHolder(
        app, app ? app->getListeners() : zan::Vector<zanOSG::ExampleApplicationListenerRef>(),
        [app](zanOSG::ExampleApplicationListener* held) { return app->removeListener(held); });
}

}  // namespace
