#pragma once
// The simulation's end of the remote-control connection: a ZeroMQ reply
// socket carrying one message per frame, and whether a reply is owed. The
// reply socket is ours (ZmtpConnections over a ZeroMQ stream socket), so
// that what the controllers' requests take is bounded: a frame by the frame
// limit, and all requests held at once by the memory limit. Each controller
// has one request in flight at a time, as a request socket does.

#include "zimo/Message.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zmqpp {
class context;
class socket;
} // namespace zmqpp

namespace zimo {

class ZmtpConnections;

class Server {
public:
    // The largest request frame taken unless set otherwise: far above what
    // the control, handshake and sensor requests of a robot scene take.
    static constexpr std::int64_t DefaultMaxFrameSize = std::int64_t(64) << 20;
    // The most that the requests held at once take unless set otherwise:
    // eight frames of the default limit.
    static constexpr std::int64_t DefaultRequestMemoryLimit = 8 * DefaultMaxFrameSize;
    // The most controllers connected at once unless set otherwise.
    static constexpr int DefaultMaxConnections = 256;

    // Throws zmqpp::zmq_internal_exception when ZeroMQ cannot make the
    // context or the socket.
    Server();

    // Throws zmqpp::zmq_internal_exception for a malformed or busy endpoint.
    virtual void bind(const std::string& endpoint);
    // The largest request frame taken from now on (DefaultMaxFrameSize
    // until set; -1 for no limit). A larger frame is never read: the server
    // closes its sender's connection when the frame's size arrives, so it
    // neither takes the request nor owes a reply, and goes on answering
    // every other peer; the sender's request socket gets no reply and must
    // be made anew.
    void setMaxFrameSize(std::int64_t bytes);
    std::int64_t maxFrameSize() const { return max_frame_size_; }
    // The most bytes that the requests held at once may take together, from
    // their first frame's size to their reply (DefaultRequestMemoryLimit
    // until set; -1 for no limit): a request that would take more is
    // refused as a frame above the limit is. So the requests in flight take
    // at most this much, however many controllers send at once and however
    // large their frames; a request of several frames takes the room of its
    // first. A controller that sends another request before its reply (a
    // dealer socket that does not wait) has its connection closed.
    void setRequestMemoryLimit(std::int64_t bytes);
    std::int64_t requestMemoryLimit() const { return request_memory_limit_; }
    // The most controllers connected at once (DefaultMaxConnections until
    // set; -1 for no limit), so that what each open connection holds stays
    // bounded too: a connection beyond them is closed as it opens, before
    // anything of it is read, and its request socket tries again later.
    void setMaxConnections(int connections);
    int maxConnections() const { return max_connections_; }
    // Waits at most timeout_ms for a request to take, reading what arrives
    // meanwhile: true once receive_bytes or receive(false) would take one;
    // false when the time ran out or a signal came, and at once while a
    // reply is owed. Lets a serving loop sleep on the socket between
    // requests.
    bool poll(long timeout_ms);
    // Sends one frame, waiting if need be. False when interrupted; a reply
    // is then still owed.
    virtual bool send(const std::string& bytes);
    // Takes one frame without waiting. False when nothing was waiting. A
    // request of several frames throws std::runtime_error; a reply is then
    // owed. A receive while a reply is owed throws
    // zmqpp::zmq_internal_exception (EFSM), as a send when none is owed does.
    virtual bool receive_bytes(std::string& bytes);
    virtual bool send(const Message& message);
    // A request was taken and its reply not yet sent.
    virtual bool must_send();
    virtual bool must_recv();
    // Takes and decodes one frame; empty when nothing was taken. A frame that
    // does not decode throws std::runtime_error and still leaves a reply owed.
    virtual std::unique_ptr<Message> receive(bool wait);
    virtual std::unique_ptr<Message> blocking_receive();
    // Closes the socket, then terminates the context; a second call does nothing.
    virtual void terminate();
    virtual ~Server();

    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

private:
    bool takeFrame(std::string& bytes, bool wait);

    std::unique_ptr<zmqpp::socket> socket_;
    std::unique_ptr<zmqpp::context> context_;
    bool must_send_ = false;
    std::int64_t max_frame_size_ = DefaultMaxFrameSize;
    std::int64_t request_memory_limit_ = DefaultRequestMemoryLimit;
    int max_connections_ = DefaultMaxConnections;
    std::unique_ptr<ZmtpConnections> connections_;
};

} // namespace zimo
