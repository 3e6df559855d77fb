/*
 * Moves frames through one ZeroMQ socket and turns zmq::error_t into zmq_internal_exception. In
 * send, receive and wait_for_input an interrupted call gives false instead, so the caller's loop
 * can look at its own state before trying again. The socket must be closed or destroyed before
 * terminate() on its context can return.
 */
#include "zimo/zmqpp/socket.h"

#include "zimo/zmqpp/context.h"
#include "zimo/zmqpp/zmq_internal_exception.h"

#include <zmq.hpp>

#include <chrono>

namespace zmqpp {

namespace {

bool interrupted(const zmq::error_t& error) {
    return error.num() == EINTR;
}

} // namespace

socket::socket(const context& owner, socket_type type) {
    try {
        socket_ = std::make_unique<zmq::socket_t>(owner.handle(), static_cast<int>(type));
    } catch (const zmq::error_t& error) {
        throw zmq_internal_exception(error.num());
    }
}

socket::~socket() = default;

void socket::bind(const std::string& endpoint) {
    try {
        socket_->bind(endpoint);
    } catch (const zmq::error_t& error) {
        throw zmq_internal_exception(error.num());
    }
}

void socket::set_receive_high_water_mark(int messages) {
    try {
        socket_->set(zmq::sockopt::rcvhwm, messages);
    } catch (const zmq::error_t& error) {
        throw zmq_internal_exception(error.num());
    }
}

bool socket::send(const std::string& frame, bool dont_block, bool more) {
    auto flags = dont_block ? zmq::send_flags::dontwait : zmq::send_flags::none;
    // With dont_block and more both set, the flags are 1 | 2 = 3.
    if (more)
        flags = flags | zmq::send_flags::sndmore;
    try {
        // An empty result means EAGAIN: the frame was not queued, so the caller still has to send
        // it.
        return socket_->send(zmq::const_buffer(frame.data(), frame.size()), flags).has_value();
    } catch (const zmq::error_t& error) {
        if (interrupted(error))
            return false;
        throw zmq_internal_exception(error.num());
    }
}

bool socket::receive(std::string& frame, bool dont_block) {
    const auto flags = dont_block ? zmq::recv_flags::dontwait : zmq::recv_flags::none;
    zmq::message_t message;
    try {
        if (!socket_->recv(message, flags))
            return false;
    } catch (const zmq::error_t& error) {
        if (interrupted(error))
            return false;
        throw zmq_internal_exception(error.num());
    }
    // Reached only once a frame has arrived, so a false return leaves the caller's string
    // untouched. The explicit size keeps zero bytes inside the frame.
    frame.assign(static_cast<const char*>(message.data()), message.size());
    return true;
}

bool socket::has_more_parts() const {
    try {
        return socket_->get(zmq::sockopt::rcvmore) != 0;
    } catch (const zmq::error_t& error) {
        throw zmq_internal_exception(error.num());
    }
}

bool socket::wait_for_input(long timeout_ms) {
    zmq::pollitem_t item{socket_->handle(), 0, ZMQ_POLLIN, 0};
    try {
        // poll returns the number of ready items, here 0 or 1, and 0 means the time ran out.
        return zmq::poll(&item, 1, std::chrono::milliseconds(timeout_ms)) > 0;
    } catch (const zmq::error_t& error) {
        if (interrupted(error))
            return false;
        throw zmq_internal_exception(error.num());
    }
}

void socket::close() {
    socket_->close();
}

} // namespace zmqpp
