#include "zimo/Server.h"

#include "zimo/MessageSerializer.h"
#include "zimo/ZmtpConnections.h"
#include "zimo/zmqpp/context.h"
#include "zimo/zmqpp/socket.h"
#include "zimo/zmqpp/zmq_internal_exception.h"

#include <spdlog/spdlog.h>

#include <chrono>
#include <stdexcept>

namespace zimo {

namespace {

// Raw reads that ZeroMQ holds for each connection (of at most 8 KiB each)
// before it stops reading the connection until the server has read them.
constexpr int kReadsHeldPerConnection = 16;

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
    socket_ = std::make_unique<zmqpp::socket>(*context_, zmqpp::socket_type::stream);
    socket_->set_receive_high_water_mark(kReadsHeldPerConnection);
    connections_ = std::make_unique<ZmtpConnections>(*socket_);
    connections_->setMaxFrameSize(max_frame_size_);
    connections_->setMemoryLimit(request_memory_limit_);
    connections_->setMaxConnections(max_connections_);
}

void Server::bind(const std::string& endpoint) {
    open(socket_).bind(endpoint);
}

void Server::setMaxFrameSize(std::int64_t bytes) {
    open(socket_);
    connections_->setMaxFrameSize(bytes);
    max_frame_size_ = bytes;
}

void Server::setRequestMemoryLimit(std::int64_t bytes) {
    open(socket_);
    connections_->setMemoryLimit(bytes);
    request_memory_limit_ = bytes;
}

void Server::setMaxConnections(int connections) {
    open(socket_);
    connections_->setMaxConnections(connections);
    max_connections_ = connections;
}

bool Server::poll(long timeout_ms) {
    open(socket_);
    // No request can be taken before the reply owed goes out.
    if (must_send_)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        connections_->read();
        if (connections_->hasRequest())
            return true;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0 || !socket_->wait_for_input(left))
            return false;
    }
}

bool Server::send(const std::string& bytes) {
    open(socket_);
    // As a reply socket refuses it.
    if (!must_send_)
        throw zmqpp::zmq_internal_exception(EFSM);
    if (!connections_->reply(bytes))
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
    // repeated by a later call; the socket always goes before its context,
    // and the connections, which write to it, before the socket.
    connections_.reset();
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
    open(socket_);
    if (must_send_)
        throw zmqpp::zmq_internal_exception(EFSM);
    for (;;) {
        connections_->read();
        if (connections_->hasRequest())
            break;
        if (!wait || !socket_->wait_for_input(-1))
            return false;
    }
    ZmtpPeer::Request request = connections_->take();
    must_send_ = true;
    // The frames of a request of several were read past; it is refused.
    if (request.frames > 1)
        throw std::runtime_error("Malformed message: " + std::to_string(request.frames) +
                                 " frames where one was expected");
    bytes = std::move(request.body);
    return true;
}

} // namespace zimo
