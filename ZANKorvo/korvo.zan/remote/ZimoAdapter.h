#pragma once
// Wires the remote control of a scene into a simulation. The first
// add_listeners opens the server on its endpoint; each call, one per loaded
// scene, points the input listener at the scene, adds a new output listener
// to the simulation and connects sensor requests to an immediate measurement
// of the outputs and a sensor reply. The server and the input listener live
// as long as the adapter, so a controller keeps its endpoint across reloads.
// Hosts with their own input listener (a viewer) derive from this class and
// make it in createZimoInputListener.

#include <memory>
#include <string>

#include "zan/Math.h"
#include "zan/observer_ptr.h"

namespace Korvo::Core {
class Object;
}
namespace zanSDK {
class Simulation;
}
namespace zimo {
class Server;
}

namespace KorvoZan {

class OutputSignalListener;
class ZimoInputListener;
class ZimoOutputListener;

class ZimoAdapter {
public:
    ZimoAdapter();

    // The next add_listeners makes its output listener answer the next owed
    // request with a reset message.
    virtual void sendResetMessage();
    virtual bool willSendResetMessage();
    // The input listener of the first add_listeners: a plain one here.
    virtual std::shared_ptr<ZimoInputListener> createZimoInputListener(
        const std::shared_ptr<Korvo::Core::Object>& korvo_scene, double time_step, bool auto_stepping);
    virtual ~ZimoAdapter();

    // Sets up the remote control for a newly loaded scene, whose outputs
    // `output_signal_listener` measures. The first call binds the server to
    // `zimo_server_addr` (ZeroMQ errors are thrown, and the next call binds
    // anew) and makes the input listener with `time_step` and
    // `autostepping_enabled`; later calls keep both. Adds a new output
    // listener to `simulation` at its priority.
    void add_listeners(zanSDK::Simulation* simulation, const std::string& zimo_server_addr,
                       const std::shared_ptr<Korvo::Core::Object>& korvo_scene,
                       OutputSignalListener* output_signal_listener, double time_step, bool autostepping_enabled);

    // The input listener's preFrame; false before the first add_listeners.
    bool manualPreFrame(const zan::TimeStamp& time);

    ZimoAdapter(const ZimoAdapter&) = delete;
    ZimoAdapter& operator=(const ZimoAdapter&) = delete;

protected:
    std::shared_ptr<zimo::Server> server;
    std::shared_ptr<ZimoInputListener> zimo_input_listener;
    bool reset_message_pending = false;
    // Held by the simulation; read as null once the simulation let them go.
    zan::observer_ptr<ZimoOutputListener> zimo_output_listener;
    zan::observer_ptr<OutputSignalListener> output_signal_listener;

private:
    void answerSensorRequest(const zan::TimeStamp& time);
};

}  // namespace KorvoZan
