#pragma once
// The controller's side of a remote-control session in the example tests: a
// request socket that sends one frame and waits a bounded time for the reply.

#include <chrono>
#include <memory>
#include <string>

#include <zmq.hpp>

#include "zimo/Message.h"
#include "zimo/MessageSerializer.h"
#include "zimo/Messaging.pb.h"

namespace KorvoExamplesTest {

class Controller {
public:
    explicit Controller(const std::string& endpoint) : socket_(context_, zmq::socket_type::req) {
        socket_.set(zmq::sockopt::linger, 0);
        socket_.connect(endpoint);
    }
    // The reply to `frame`, or null when none comes within `waitMs`.
    std::unique_ptr<zimo::Message> request(const std::string& frame, int waitMs = 10000) {
        socket_.send(zmq::buffer(frame), zmq::send_flags::none);
        zmq::pollitem_t item{static_cast<void*>(socket_), 0, ZMQ_POLLIN, 0};
        if (zmq::poll(&item, 1, std::chrono::milliseconds(waitMs)) == 0) {
            return nullptr;
        }
        zmq::message_t reply;
        (void)socket_.recv(reply);
        return zimo::MessageSerializer().fromBytes(reply.to_string());
    }

private:
    zmq::context_t context_;
    zmq::socket_t socket_;
};

// A frame of the given kind that carries nothing else.
inline std::string ofKind(zimo::protobuf::MessageType kind) {
    zimo::protobuf::Message message;
    message.set_messagetype(kind);
    return message.SerializeAsString();
}

}  // namespace KorvoExamplesTest
