#pragma once
// The remote-control adapter of a viewer application. The first
// add_listeners binds the server and registers a viewer-driven input
// listener (OsgZimoInputListener) with the application, which then serves
// the controller once per frame; every call, one per loaded scene, adds the
// scene's output listener and a keyboard listener to the scene's
// simulation. The application and the adapter share the input listener:
// it lives while either holds it.

#include <memory>
#include <string>

#include "korvo.zan/remote/ZimoAdapter.h"

namespace zanOSG {
class ExampleApplication;
}

namespace KorvoZan {

class OsgZimoAdapter : private ZimoAdapter {
public:
    OsgZimoAdapter();
    ~OsgZimoAdapter() override;

    // The handshake reports the time step of the application's simulation
    // (0 without a dynamics system) and the input listener starts with the
    // application's auto-stepping switch. Without an application it throws
    // std::invalid_argument.
    void add_listeners(zanOSG::ExampleApplication* app, zanSDK::Simulation* simulation,
                       const std::string& zimo_server_addr, const std::shared_ptr<Korvo::Core::Object>& korvo_scene,
                       OutputSignalListener* output_signal_listener);

    // An OsgZimoInputListener, seen as its ZimoInputListener part.
    std::shared_ptr<ZimoInputListener> createZimoInputListener(const std::shared_ptr<Korvo::Core::Object>& korvo_scene,
                                                               double time_step, bool auto_stepping) override;
    void sendResetMessage() override;
    bool willSendResetMessage() override;
};

}  // namespace KorvoZan
