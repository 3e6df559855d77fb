#pragma once
// The receiving side of the remote control. Each preFrame takes at most one
// request from the server without waiting and handles it: a handshake is
// answered with the scene's robots, a control request becomes robot input
// signals on the input queue (answered at the end of the step that applies
// them), a reset request calls the reset hook, an error message the stop
// hook, and a sensor request goes to the sensor-request callback. A frame
// that does not decode, and anything the session cannot serve, is answered
// with an error message, and the next request is served as usual. The host
// calls preFrame before each step; the four hooks are the host's to give
// meaning to. The scene's robots are looked for at the first control request
// after a scene was set or a handshake, not at every request.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "korvo.zan/remote/RobotDiscovery.h"

#include "zan/Math.h"

namespace Korvo::Core {
class Object;
}
namespace zimo {
class ControlMessage;
class Message;
class Server;
}  // namespace zimo

namespace KorvoZan {

class ZimoInputListener {
public:
    ZimoInputListener(std::shared_ptr<zimo::Server>& server, const std::shared_ptr<Korvo::Core::Object>& korvo_scene,
                      double time_step, bool autostepping_enabled);
    virtual ~ZimoInputListener();

    // True when a request was received and handled; false while a reply is
    // still owed, or when nothing had arrived. Faults of the socket itself
    // are thrown.
    virtual bool preFrame(const zan::TimeStamp& time);

    void set_autostepping_enabled(bool enabled) { autostepping_enabled = enabled; }
    bool is_autostepping_enabled() const { return autostepping_enabled; }
    // True from a control request until a preFrame that receives nothing.
    bool is_zimo_signal_available() const { return zimo_signal_available; }
    // Called with the frame's time on a sensor request; it must send the
    // reply. Without one, sensor requests are answered with an error.
    void setSensorRequestCallback(std::function<void(const zan::TimeStamp&)> callback);
    // The next request is served from this scene.
    void updateScene(const std::shared_ptr<Korvo::Core::Object>& korvo_scene);
    std::shared_ptr<Korvo::Core::Object> getScene() const { return korvo_scene; }

    // Host hooks: a preFrame that receives nothing calls autostepOffCallback,
    // a control request autostepOnCallback while auto-stepping is enabled, an
    // error message stopApplicationCallback, and a reset request resetCallback
    // before its reply. They do nothing here.
    virtual void autostepOffCallback();
    virtual void autostepOnCallback();
    virtual void stopApplicationCallback();
    virtual void resetCallback();

    ZimoInputListener(const ZimoInputListener&) = delete;
    ZimoInputListener& operator=(const ZimoInputListener&) = delete;

private:
    void handle(zimo::Message& message, const zan::TimeStamp& time);
    void replyWithHandshake();
    void queueControls(zimo::ControlMessage& message);
    // The scene's robot inputs, found at the first control request after a
    // scene was set or a handshake, and kept until the next.
    const std::vector<RobotAndInput>& robotInputs();
    void requestSensors(const zan::TimeStamp& time);
    void replyUnsupported(const zimo::Message& message);

    std::shared_ptr<zimo::Server> server;
    std::shared_ptr<Korvo::Core::Object> korvo_scene;
    std::optional<std::vector<RobotAndInput>> robot_inputs;
    bool autostepping_enabled;
    double time_step;
    bool zimo_signal_available = false;
    std::function<void(const zan::TimeStamp&)> sensor_request_callback;
};

}  // namespace KorvoZan
