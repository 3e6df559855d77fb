#include "korvo.zan/remote/ZimoAdapter.h"

#include <spdlog/spdlog.h>

#include "korvo.zan/remote/ErrorReply.h"
#include "korvo.zan/remote/ZimoInputListener.h"
#include "korvo.zan/remote/ZimoOutputListener.h"
#include "korvo.zan/signals/OutputSignalListener.h"
#include "zanSDK/Simulation.h"
#include "zimo/Server.h"

namespace KorvoZan {

ZimoAdapter::ZimoAdapter() = default;

ZimoAdapter::~ZimoAdapter() {
    // The input listener may outlive the adapter (a keyboard listener shares
    // it): its callback must not call back into a deleted adapter.
    if (zimo_input_listener) {
        zimo_input_listener->setSensorRequestCallback(nullptr);
    }
}

void ZimoAdapter::sendResetMessage() { reset_message_pending = true; }

bool ZimoAdapter::willSendResetMessage() { return reset_message_pending; }

std::shared_ptr<ZimoInputListener> ZimoAdapter::createZimoInputListener(
    const std::shared_ptr<Korvo::Core::Object>& korvo_scene, double time_step, bool auto_stepping) {
    return std::make_shared<ZimoInputListener>(server, korvo_scene, time_step, auto_stepping);
}

void ZimoAdapter::add_listeners(zanSDK::Simulation* simulation, const std::string& zimo_server_addr,
                                const std::shared_ptr<Korvo::Core::Object>& korvo_scene,
                                OutputSignalListener* outputs, double time_step, bool autostepping_enabled) {
    output_signal_listener = outputs;
    if (!server) {
        // Kept once bound only: after a failed bind (thrown), the next call
        // binds anew.
        auto bound = std::make_shared<zimo::Server>();
        bound->bind(zimo_server_addr);
        server = std::move(bound);
        SPDLOG_INFO("Zimo is listening on {}", zimo_server_addr);
    }
    zan::ref_ptr<ZimoOutputListener> replies = new ZimoOutputListener(server);
    zimo_output_listener = replies.get();
    if (zimo_input_listener) {
        zimo_input_listener->updateScene(korvo_scene);
    } else {
        zimo_input_listener = createZimoInputListener(korvo_scene, time_step, autostepping_enabled);
    }
    zimo_input_listener->setSensorRequestCallback([this](const zan::TimeStamp& time) { answerSensorRequest(time); });
    if (reset_message_pending) {
        replies->sendResetMessage();
        reset_message_pending = false;
    }
    if (simulation) {
        simulation->add(replies.get(), ZimoOutputListener::RECOMMENDED_PRIO);
    }
}

bool ZimoAdapter::manualPreFrame(const zan::TimeStamp& time) {
    return zimo_input_listener ? zimo_input_listener->preFrame(time) : false;
}

// Measures every output now and answers with their values. Listeners the
// simulation has let go of cannot answer: the request gets an error reply.
void ZimoAdapter::answerSensorRequest(const zan::TimeStamp& time) {
    OutputSignalListener* outputs = output_signal_listener.get();
    ZimoOutputListener* replies = zimo_output_listener.get();
    if (!outputs || !replies) {
        SPDLOG_ERROR("No {} to answer the sensor request - replying with error message",
                     outputs ? "remote-control output listener" : "output signal listener");
        Internal::replyWithError(*server, "Sorry, but this server has no output listener to answer sensor requests");
        return;
    }
    outputs->post(time);
    replies->last(time);
}

}  // namespace KorvoZan
