#pragma once

// The viewer application's members that the viewer module writes itself:
// adding and removing frame listeners written in Python, and its last
// release. Needs the wrapper's Swig::Director.

#include "python/glue/wrapper/ScriptListeners.h"
#include "zanOSG/ExampleApplication.h"

namespace {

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
