#pragma once
// The controllers' connections of the server's stream socket, kept as a
// reply socket keeps them: each connection's bytes read as they come
// (ZmtpPeer), requests taken in the order they came whole, and each reply
// sent on the connection its request came from. A connection beyond the
// limit of connections is closed as it opens. A connection that breaks
// the protocol, sends a frame above the limit, a request the budget has no
// room for, or a second request before its reply is closed, and whatever it
// sent is dropped.

#include "zimo/ZmtpPeer.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

namespace zmqpp {
class socket;
}

namespace zimo {

class ZmtpConnections {
public:
    explicit ZmtpConnections(zmqpp::socket& socket);

    void setMaxFrameSize(std::int64_t bytes);
    void setMemoryLimit(std::int64_t bytes) { budget_.limit = bytes; }
    // Below 0: no limit.
    void setMaxConnections(int connections) { max_connections_ = connections; }

    // Reads what the socket holds, without waiting, until a request is
    // whole (or a bound on the reads of one call is reached).
    void read();
    bool hasRequest() const { return !waiting_.empty(); }
    // The request that came whole first; its connection is owed the reply.
    ZmtpPeer::Request take();
    // Sends the reply to the request taken last, waiting if need be; a reply
    // to a connection closed meanwhile is dropped. False when a signal
    // interrupted the send, which then did not happen.
    bool reply(const std::string& body);

private:
    void arrived(const std::string& id, const std::string& data);
    void close(const std::string& id);
    void forget(const std::string& id);
    // Not now: without waiting, the connection's queue is full; or a signal
    // interrupted the wait.
    enum class Sent { Yes, Gone, NotNow };
    Sent sendTo(const std::string& id, const std::string& bytes, bool wait);

    zmqpp::socket& socket_;
    std::int64_t max_frame_size_ = -1;
    int max_connections_ = -1;
    ZmtpPeer::Budget budget_;
    std::map<std::string, std::unique_ptr<ZmtpPeer>> peers_;
    std::deque<std::string> waiting_;
    std::string answering_;
};

}  // namespace zimo
