#pragma once
// The remote-control adapter of a viewer application. The first
// add_listeners binds the server and registers a viewer-driven input
// listener (OsgZimoInputListener) with the application, which then serves
// the controller once per frame; every call, one per loaded scene, adds the
// scene's output listener and a keyboard listener to the scene's
// simulation. The application and the adapter share the input listener:
// it lives while either holds it. The adapter is counted by reference, as
// engine objects are: the keyboard listeners hold it, so it lives while a
// simulation has one of them.

#include <memory>
#include <string>

#include "korvo.zan/remote/ZimoAdapter.h"
#include "zan/Referenced.h"
#include "zan/ref_ptr.h"

namespace zanOSG {
class ExampleApplication;
}

namespace KorvoZan {

class OsgZimoAdapter : public zan::Referenced, private ZimoAdapter {
public:
    OsgZimoAdapter();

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

protected:
    ~OsgZimoAdapter() override;
};

using OsgZimoAdapterRef = zan::ref_ptr<OsgZimoAdapter>;

}  // namespace KorvoZan
