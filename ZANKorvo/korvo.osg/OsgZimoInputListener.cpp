/*
 * Lets the controller's requests act on the viewer application. preFrame stores the application
 * and hands its time to the base class, and the callbacks then use the stored pointer, each
 * checking it first.
 */
#include "korvo.osg/OsgZimoInputListener.h"

#include "zanOSG/ExampleApplication.h"

namespace KorvoZan {

OsgZimoInputListener::OsgZimoInputListener(std::shared_ptr<zimo::Server>& server,
                                           const std::shared_ptr<Korvo::Core::Object>& korvo_scene, double time_step,
                                           bool autostepping_enabled)
    : ZimoInputListener(server, korvo_scene, time_step, autostepping_enabled) {}

OsgZimoInputListener::~OsgZimoInputListener() = default;

std::shared_ptr<ZimoInputListener> OsgZimoInputListener::shared(OsgZimoInputListener* listener) {
    if (!listener) {
        return nullptr;
    }
    // Balanced by the unref in the deleter, so the shared pointer and the engine's own references
    // can end in either order.
    listener->ref();
    return std::shared_ptr<ZimoInputListener>(listener, [](ZimoInputListener* input) {
        static_cast<OsgZimoInputListener*>(input)->unref();
    });
}

void OsgZimoInputListener::preFrame(zanOSG::ExampleApplication* app) {
    // Stored before the base class runs, so that a callback made while it serves a request finds
    // the current application. A null application clears the pointer.
    this->app = app;
    if (app) {
        ZimoInputListener::preFrame(app->getTimeStamp());
    }
}

void OsgZimoInputListener::autostepOffCallback() {
    if (app) {
        app->setAutoStepping(false, true);
    }
}

void OsgZimoInputListener::autostepOnCallback() {
    if (app) {
        app->setAutoStepping(true, false);
    }
}

void OsgZimoInputListener::stopApplicationCallback() {
    if (app) {
        app->stop();
    }
}

void OsgZimoInputListener::resetCallback() {
    if (!app) {
        return;
    }
    app->reloadScene();
    // The frame is pushed after the reload, so a remote viewer is sent the new scene.
    if (app->getController()) {
        app->pushFrameToRemoteViewer();
    }
}

}  // namespace KorvoZan
