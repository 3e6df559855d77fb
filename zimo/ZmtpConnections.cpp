#include "zimo/ZmtpConnections.h"

#include "zimo/zmqpp/socket.h"
#include "zimo/zmqpp/zmq_internal_exception.h"

#include <algorithm>

namespace zimo {

namespace {

// Raw reads of one call at most, so that a flood of bytes does not hold a
// non-blocking receive for long: a few MiB.
constexpr int kMostReadsAtOnce = 512;

}  // namespace

ZmtpConnections::ZmtpConnections(zmqpp::socket& socket) : socket_(socket) {}

void ZmtpConnections::setMaxFrameSize(std::int64_t bytes) {
    max_frame_size_ = bytes;
    for (auto& [id, peer] : peers_)
        peer->setMaxFrameSize(bytes);
}

void ZmtpConnections::read() {
    std::string id;
    std::string data;
    for (int reads = 0; reads < kMostReadsAtOnce && waiting_.empty(); ++reads) {
        if (!socket_.receive(id, true))
            return;
        // A stream socket's message is always a routing id and its data.
        data.clear();
        if (socket_.has_more_parts())
            socket_.receive(data);
        arrived(id, data);
    }
}

ZmtpPeer::Request ZmtpConnections::take() {
    answering_ = waiting_.front();
    waiting_.pop_front();
    return peers_.at(answering_)->takeRequest();
}

bool ZmtpConnections::reply(const std::string& body) {
    auto found = peers_.find(answering_);
    if (found == peers_.end())
        return true;
    switch (sendTo(answering_, found->second->replyFrames(body), true)) {
    case Sent::Yes:
        found->second->replied();
        return true;
    case Sent::Gone:
        forget(answering_);
        return true;
    default:
        return false;
    }
}

void ZmtpConnections::arrived(const std::string& id, const std::string& data) {
    auto found = peers_.find(id);
    // An empty message opens a connection and closes it again.
    if (data.empty()) {
        if (found != peers_.end()) {
            forget(id);
        } else if (max_connections_ >= 0 && peers_.size() >= std::size_t(max_connections_)) {
            close(id);
        } else if (sendTo(id, ZmtpPeer::greeting(), false) == Sent::Yes) {
            peers_.emplace(id, std::make_unique<ZmtpPeer>(max_frame_size_, budget_));
        }
        return;
    }
    // Bytes that were on their way when the server closed their connection.
    if (found == peers_.end())
        return;
    ZmtpPeer& peer = *found->second;
    const bool had_request = peer.hasRequest();
    if (!peer.take(data)) {
        close(id);
        return;
    }
    const std::string outgoing = peer.takeOutgoing();
    if (!outgoing.empty() && sendTo(id, outgoing, false) != Sent::Yes) {
        close(id);
        return;
    }
    if (!had_request && peer.hasRequest())
        waiting_.push_back(id);
}

void ZmtpConnections::close(const std::string& id) {
    // An empty frame closes the connection.
    sendTo(id, "", false);
    forget(id);
}

void ZmtpConnections::forget(const std::string& id) {
    peers_.erase(id);
    waiting_.erase(std::remove(waiting_.begin(), waiting_.end(), id), waiting_.end());
}

ZmtpConnections::Sent ZmtpConnections::sendTo(const std::string& id, const std::string& bytes, bool wait) {
    try {
        if (!socket_.send(id, !wait, true))
            return Sent::NotNow;
    } catch (const zmqpp::zmq_internal_exception& error) {
        if (error.zmq_error() == EHOSTUNREACH)
            return Sent::Gone;
        throw;
    }
    // The data goes with its routing id.
    socket_.send(bytes);
    return Sent::Yes;
}

}  // namespace zimo
