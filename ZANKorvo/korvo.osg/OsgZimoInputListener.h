#pragma once
// The remote-control input listener of a viewer application: the
// application calls its preFrame every frame, which serves at most one
// request of the controller, and its host hooks act on the application seen
// in the last preFrame: a control request switches auto-stepping on (while
// enabled), a frame without one off, so the viewer steps in lock-step with
// the controller; a reset request reloads the scene; an error message stops
// the application. The application is observed, not held: once it is
// gone, the hooks have none to act on.

#include <memory>

#include "korvo.zan/remote/ZimoInputListener.h"
#include "zan/observer_ptr.h"
#include "zanOSG/ExampleApplicationListener.h"

namespace KorvoZan {

class OsgZimoInputListener : public zanOSG::ExampleApplicationListener, public ZimoInputListener {
public:
    OsgZimoInputListener(std::shared_ptr<zimo::Server>& server, const std::shared_ptr<Korvo::Core::Object>& korvo_scene,
                         double time_step, bool autostepping_enabled);

    // Remembers the application, then serves the controller at the
    // application's time.
    void preFrame(zanOSG::ExampleApplication* app) override;
    using ZimoInputListener::preFrame;

    // Each acts on the application of the last preFrame, and does nothing
    // before the first.
    void autostepOffCallback() override;
    void autostepOnCallback() override;
    void stopApplicationCallback() override;
    void resetCallback() override;

    // The listener seen as its ZimoInputListener part, through a shared
    // pointer that holds an engine reference of its own and gives it back
    // when its last copy goes; empty for null.
    static std::shared_ptr<ZimoInputListener> shared(OsgZimoInputListener* listener);

protected:
    ~OsgZimoInputListener() override;

private:
    zan::observer_ptr<zanOSG::ExampleApplication> app;
};

}  // namespace KorvoZan
