#pragma once
// The controller's end of the remote-control benchmarks: a request socket.
// Controller and server run on the benchmark thread, one after the other,
// so the time is the transport plus the server's own work and no thread
// hand-over of ours.

#include <string>

#include <zmq.hpp>

namespace KorvoBench {

class BenchController {
public:
    explicit BenchController(const std::string& address) : socket_(context_, zmq::socket_type::req) {
        socket_.set(zmq::sockopt::linger, 0);
        socket_.connect(address);
    }
    void request(const std::string& frame) { socket_.send(zmq::buffer(frame), zmq::send_flags::none); }
    std::string reply() {
        zmq::message_t frame;
        (void)socket_.recv(frame);
        return frame.to_string();
    }

private:
    zmq::context_t context_;
    zmq::socket_t socket_;
};

}  // namespace KorvoBench
