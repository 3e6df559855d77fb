#pragma once
// A ZeroMQ socket with the blocking and non-blocking frame transfers of the
// remote-control server.

#include <cstdint>
#include <memory>
#include <string>

#include <zmq.h>

namespace zmq {
class socket_t;
}

namespace zmqpp {

class context;

enum class socket_type : int {
    reply = ZMQ_REP,
    // Raw bytes of each connection, each message a routing id frame and a
    // data frame.
    stream = ZMQ_STREAM,
};

class socket {
public:
    // Throws zmq_internal_exception when ZeroMQ cannot create the socket.
    socket(const context& owner, socket_type type);
    ~socket();

    socket(const socket&) = delete;
    socket& operator=(const socket&) = delete;

    void bind(const std::string& endpoint);

    // The most messages ZeroMQ holds for each peer before it stops reading
    // that peer's connection.
    void set_receive_high_water_mark(int messages);

    // Sends one frame, followed by more of its message when `more` is set.
    // False when dont_block is set and the frame cannot go out at once, or
    // when the call was interrupted; throws on other errors.
    bool send(const std::string& frame, bool dont_block = false, bool more = false);

    // Takes one frame. False when dont_block is set and nothing is waiting,
    // or when the call was interrupted; throws on other errors.
    bool receive(std::string& frame, bool dont_block = false);

    // Whether the last frame taken is followed by more frames of its message.
    bool has_more_parts() const;

    // Waits at most timeout_ms (-1: as long as it takes) for a frame to
    // take; false when none came, or when a signal interrupted the wait.
    bool wait_for_input(long timeout_ms);

    void close();

private:
    std::unique_ptr<zmq::socket_t> socket_;
};

} // namespace zmqpp
