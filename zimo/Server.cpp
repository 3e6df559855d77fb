#include "zimo/Server.h"

#include "zimo/MessageSerializer.h"
#include "zimo/zmqpp/context.h"
#include "zimo/zmqpp/socket.h"
#include "zimo/zmqpp/zmq_internal_exception.h"

#include <spdlog/spdlog.h>

#include <stdexcept>

namespace zimo {

namespace {

// After terminate the socket is gone; using it fails as ZeroMQ fails a closed socket.
zmqpp::socket& open(const std::unique_ptr<zmqpp::socket>& socket) {
    if (!socket)
        throw zmqpp::zmq_internal_exception(ENOTSOCK);
    return *socket;
}

} // namespace

Server::Server() {
    GOOGLE_PROTOBUF_VERIFY_VERSION;
    context_ = std::make_unique<zmqpp::context>();
    socket_ = std::make_unique<zmqpp::socket>(*context_, zmqpp::socket_type::reply);
    // A peer may not make the server read a frame of any size.
    socket_->set_max_frame_size(max_frame_size_);
}

void Server::bind(const std::string& endpoint) {
    open(socket_).bind(endpoint);
}

void Server::setMaxFrameSize(std::int64_t bytes) {
    open(socket_).set_max_frame_size(bytes);
    max_frame_size_ = bytes;
}

bool Server::poll(long timeout_ms) {
    // No request can be taken before the reply owed goes out.
    open(socket_);
    if (must_send_)
        return false;
    return socket_->wait_for_input(timeout_ms);
}

bool Server::send(const std::string& bytes) {
    if (!open(socket_).send(bytes))
        return false;
    must_send_ = false;
    return true;
}

bool Server::receive_bytes(std::string& bytes) {
    return takeFrame(bytes, false);
}

bool Server::send(const Message& message) {
    return send(MessageSerializer().serializeToString(message));
}

bool Server::must_send() {
    return must_send_;
}

bool Server::must_recv() {
    return !must_send_;
}

std::unique_ptr<Message> Server::receive(bool wait) {
    std::string bytes;
    if (!takeFrame(bytes, wait))
        return nullptr;
    return MessageSerializer().fromBytes(bytes);
}

std::unique_ptr<Message> Server::blocking_receive() {
    return receive(true);
}

void Server::terminate() {
    // Each member is released before its shutdown, so a failing step is not
    // repeated by a later call; the socket always goes before its context.
    if (auto socket = std::move(socket_))
        socket->close();
    if (auto context = std::move(context_))
        context->terminate();
}

Server::~Server() {
    try {
        terminate();
    } catch (const std::exception& error) {
        SPDLOG_ERROR("Closing the remote-control server failed: {}", error.what());
    }
}

bool Server::takeFrame(std::string& bytes, bool wait) {
    if (!open(socket_).receive(bytes, !wait))
        return false;
    // The reply socket only lets us answer once the whole request is read, so
    // the parts of a multi-part request are drained; the request is refused.
    std::size_t parts = 1;
    std::string extra;
    while (socket_->has_more_parts())
        if (socket_->receive(extra))
            ++parts;
    must_send_ = true;
    if (parts > 1)
        throw std::runtime_error("Malformed message: " + std::to_string(parts) +
                                 " frames where one was expected");
    return true;
}

} // namespace zimo
