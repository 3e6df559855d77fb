#pragma once
// The simulation's end of the remote-control connection: a ZeroMQ reply
// socket carrying one message per frame, and whether a reply is owed.

#include "zimo/Message.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zmqpp {
class context;
class socket;
} // namespace zmqpp

namespace zimo {

class Server {
public:
    // The largest request frame taken unless set otherwise: far above what
    // the control, handshake and sensor requests of a robot scene take.
    static constexpr std::int64_t DefaultMaxFrameSize = std::int64_t(64) << 20;

    // Throws zmqpp::zmq_internal_exception when ZeroMQ cannot make the
    // context or the socket.
    Server();

    // Throws zmqpp::zmq_internal_exception for a malformed or busy endpoint.
    virtual void bind(const std::string& endpoint);
    // The largest request frame taken on endpoints bound after this call
    // (DefaultMaxFrameSize until then; -1 for no limit). A larger frame is
    // never read: ZeroMQ closes its sender's connection when the frame's
    // size arrives, so the server neither takes it nor owes a reply, and
    // goes on answering every other peer; the sender's request socket gets
    // no reply and must be made anew.
    void setMaxFrameSize(std::int64_t bytes);
    std::int64_t maxFrameSize() const { return max_frame_size_; }
    // Waits at most timeout_ms for a request to take: true once
    // receive_bytes or receive(false) would find one waiting; false when the
    // time ran out or a signal came, and at once while a reply is owed. Lets
    // a serving loop sleep on the socket between requests.
    bool poll(long timeout_ms);
    // Sends one frame, waiting if need be. False when interrupted; a reply
    // is then still owed.
    virtual bool send(const std::string& bytes);
    // Takes one frame without waiting. False when nothing was waiting. A
    // request of several frames throws std::runtime_error; a reply is then owed.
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
};

} // namespace zimo
