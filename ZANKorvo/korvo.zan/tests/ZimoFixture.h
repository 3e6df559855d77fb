#pragma once
// The remote session under test: a model loaded with both signal listeners
// and a remote-control adapter on a local endpoint of its own, and a
// controller with a real request socket in the same thread. serve() lets
// the host take requests until one is handled, as a host's frame loop does.

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include <zmq.hpp>

#include "korvo.bundle/tests/TempTree.h"
#include "korvo.zan/remote/ZimoAdapter.h"
#include "korvo.zan/remote/ZimoInputListener.h"
#include "korvo.zan/tests/SignalFixture.h"
#include "zimo/ControlMessage.h"
#include "zimo/ErrorMessage.h"
#include "zimo/HandshakeMessage.h"
#include "zimo/MessageSerializer.h"
#include "zimo/SensorMessage.h"
#include "zimo/Server.h"

namespace KorvoZanTest {

// The controller's end: a request socket on the endpoint.
class Controller {
public:
    explicit Controller(const std::string& endpoint) : socket(context, zmq::socket_type::req) {
        socket.set(zmq::sockopt::linger, 0);
        // Generous: a served program started on a loaded machine, or under the
        // sanitizers, may take seconds before its first reply.
        socket.set(zmq::sockopt::rcvtimeo, 30000);
        socket.connect(endpoint);
    }
    void send(const std::string& frame) { socket.send(zmq::buffer(frame), zmq::send_flags::none); }
    void send(const zimo::Message& message) { send(message.serializeToBytes()); }
    // The reply, or an exception when none comes within thirty seconds.
    std::string reply() {
        zmq::message_t frame;
        if (!socket.recv(frame)) {
            throw std::runtime_error("no reply");
        }
        return frame.to_string();
    }
    std::unique_ptr<zimo::Message> replyMessage() { return zimo::MessageSerializer().fromBytes(reply()); }
    // True when a reply is waiting, without taking it.
    bool replyWaiting() {
        zmq::pollitem_t item{static_cast<void*>(socket), 0, ZMQ_POLLIN, 0};
        return zmq::poll(&item, 1, std::chrono::milliseconds(50)) > 0;
    }

    zmq::context_t context;
    zmq::socket_t socket;
};

// Frames the controller sends.
namespace Frames {
inline std::string ofKind(zimo::protobuf::MessageType kind) {
    zimo::protobuf::Message message;
    message.set_messagetype(kind);
    return message.SerializeAsString();
}
inline std::string handshakeInit() { return ofKind(zimo::protobuf::HandshakeInitMessageType); }
inline std::string sensorRequest() { return ofKind(zimo::protobuf::SensorRequestMessageType); }
inline std::string reset() { return ofKind(zimo::protobuf::ResetMessageType); }
inline zimo::protobuf::ControlMessage control() {
    zimo::protobuf::ControlMessage message;
    message.set_messagetype(zimo::protobuf::ControlMessageType);
    return message;
}
}  // namespace Frames

// A loaded model whose remote control an adapter serves on a local endpoint.
struct SessionScene : SignalScene {
    explicit SessionScene(const std::string& text, bool autostepping = false)
        : SignalScene(text), endpoint("ipc://" + (files / "zimo.ipc").string()) {
        adapter.add_listeners(model.simulation.get(), endpoint, model.result.korvo_object(), output.get(),
                              model.simulation->getTimeStep(), autostepping);
    }

    // Takes requests until one is handled; false when none is within `wait`.
    bool serve(std::chrono::milliseconds wait = std::chrono::milliseconds(2000)) {
        const auto deadline = std::chrono::steady_clock::now() + wait;
        while (std::chrono::steady_clock::now() < deadline) {
            if (adapter.manualPreFrame(model.simulation->getTimeStamp())) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return false;
    }

    KorvoTest::TempTree files;
    std::string endpoint;
    KorvoZan::ZimoAdapter adapter;
};

}  // namespace KorvoZanTest
