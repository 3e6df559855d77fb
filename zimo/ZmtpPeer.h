#pragma once
// The reply end of one controller's connection, in ZeroMQ's wire protocol
// (ZMTP 3, without security, as a REP socket speaks it to a REQ or DEALER
// socket): it reads the bytes the controller sends as they arrive, one frame
// at a time, and holds at most one request, taking room for it only as its
// frame's size arrives and only as far as the shared budget allows. It knows
// no socket: what it must send back is handed out as bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zimo {

class ZmtpPeer {
public:
    // The room that the requests of every connection may take together, in
    // bytes; a limit below 0 is none.
    struct Budget {
        std::int64_t limit = -1;
        std::uint64_t taken = 0;
    };

    // A request: its body frame, and the count of body frames it came with
    // (a request of more than one has its first body only).
    struct Request {
        std::string body;
        std::size_t frames = 0;
    };

    // Frames above max_frame_size bytes (below 0: any size) are refused.
    ZmtpPeer(std::int64_t max_frame_size, Budget& budget);
    ~ZmtpPeer();
    ZmtpPeer(const ZmtpPeer&) = delete;
    ZmtpPeer& operator=(const ZmtpPeer&) = delete;

    // What the server sends a new connection first: its greeting and its
    // handshake.
    static std::string greeting();

    // Reads bytes of the connection. False once it must be closed: a
    // greeting or handshake of another protocol, version, security or
    // socket type, a malformed frame, a frame above the limit, a request
    // the budget has no room for, or a second request before the reply to
    // the first. A request without the empty frame that ends its envelope
    // is dropped, as a reply socket drops it.
    bool take(std::string_view bytes);
    void setMaxFrameSize(std::int64_t bytes) { max_frame_size_ = bytes; }

    // Bytes to send back now (answers to heartbeats); emptied by the call.
    std::string takeOutgoing();

    // A request was read whole and not yet taken.
    bool hasRequest() const { return complete_; }
    // Hands the request out; the connection then waits for its reply.
    Request takeRequest();
    // The frames of the reply to the request taken, behind its envelope.
    std::string replyFrames(const std::string& body) const;
    // The reply went out: the request's room is given back, and the
    // connection reads the next request.
    void replied();

private:
    enum class Stage { Greeting, Flags, Size, Body };
    enum class Part { Envelope, Body };

    bool fail();
    bool beginFrame(std::uint64_t size);
    bool endFrame();
    bool endCommand();
    void release();

    std::int64_t max_frame_size_;
    Budget& budget_;
    Stage stage_ = Stage::Greeting;
    Part part_ = Part::Envelope;
    bool ready_ = false;
    bool failed_ = false;
    // The greeting, or a frame's size, as far as it has come.
    std::string header_;
    unsigned char flags_ = 0;
    std::uint64_t frame_size_ = 0;
    std::uint64_t remaining_ = 0;
    // Where the frame's bytes go; none for a body frame after the first.
    std::string* target_ = nullptr;
    std::string command_;
    std::vector<std::string> envelope_;
    Request request_;
    std::uint64_t held_ = 0;
    bool complete_ = false;
    bool in_flight_ = false;
    std::string outgoing_;
};

}  // namespace zimo
