/*
 * Parses one connection's ZMTP bytes as they come and builds the bytes to send back. take runs a
 * state machine (the greeting once, then flags, size and body for each frame) whose place is kept
 * in members, so input may be cut anywhere. beginFrame refuses a frame or picks where its body
 * goes; endFrame acts on the whole frame. A complete request is fetched with takeRequest and
 * answered with replyFrames, and replied then returns its room to the shared budget and admits the
 * next one. A failure is final.
 */
#include "zimo/ZmtpPeer.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <stdexcept>
#include <utility>

namespace zimo {

namespace {

constexpr std::size_t kGreetingSize = 64;
constexpr unsigned char kMore = 0x01;
constexpr unsigned char kLong = 0x02;
constexpr unsigned char kCommand = 0x04;
// A handshake (the socket type and a routing id) and a heartbeat are all
// the commands a controller sends, and they are small.
constexpr std::uint64_t kMaxCommandSize = 4096;
// The envelope in front of a request: routing ids of at most 255 bytes, as
// ZeroMQ makes them, one for each broker on the way.
constexpr std::size_t kMaxRoutingIdSize = 255;
constexpr std::size_t kMaxEnvelope = 16;
// The length is given because a view made from the pointer alone would end at the first NUL.
const std::string_view kMechanism("NULL\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 20);

// Bodies up to 255 bytes get a one-byte size. A body of 300 bytes gets the long flag and eight
// size bytes, the last two 0x01 and 0x2c.
std::string frame(unsigned char flags, std::string_view body) {
    std::string bytes;
    if (body.size() > 255) {
        bytes += static_cast<char>(flags | kLong);
        for (int shift = 56; shift >= 0; shift -= 8)
            bytes += static_cast<char>((std::uint64_t(body.size()) >> shift) & 0xff);
    } else {
        bytes += static_cast<char>(flags);
        bytes += static_cast<char>(body.size());
    }
    bytes.append(body);
    return bytes;
}

std::string command(std::string_view name, std::string_view data) {
    std::string body(1, static_cast<char>(name.size()));
    body.append(name);
    body.append(data);
    return frame(kCommand, body);
}

std::uint64_t bigEndian(std::string_view bytes) {
    std::uint64_t value = 0;
    // Without the unsigned cast, a byte of 0x80 or more could be sign-extended and overwrite the
    // higher bits.
    for (const char byte : bytes)
        value = (value << 8) | static_cast<unsigned char>(byte);
    return value;
}

bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Whether a handshake's properties are whole and name a socket type that
// talks to a reply socket.
bool fromARequester(std::string_view properties) {
    std::string_view type;
    while (!properties.empty()) {
        const std::size_t name_size = static_cast<unsigned char>(properties[0]);
        // One length byte, the name and a four-byte value size must be present before they are
        // read: 16 bytes for "Socket-Type".
        if (name_size == 0 || properties.size() < 1 + name_size + 4)
            return false;
        const std::string_view name = properties.substr(1, name_size);
        const std::uint64_t value_size = bigEndian(properties.substr(1 + name_size, 4));
        properties.remove_prefix(1 + name_size + 4);
        if (properties.size() < value_size)
            return false;
        if (sameName(name, "Socket-Type"))
            type = properties.substr(0, value_size);
        properties.remove_prefix(value_size);
    }
    return type == "REQ" || type == "DEALER";
}

// Needs the full 64 bytes. Checks only bytes 0, 9, 10 and 12 to 31; the others may hold anything.
bool isGreeting(std::string_view greeting) {
    return static_cast<unsigned char>(greeting[0]) == 0xff && (greeting[9] & 0x01) != 0 && greeting[10] >= 3 &&
           greeting.substr(12, kMechanism.size()) == kMechanism;
}

}  // namespace

ZmtpPeer::ZmtpPeer(std::int64_t max_frame_size, Budget& budget) : max_frame_size_(max_frame_size), budget_(budget) {}

// A connection may close with a request still held; its bytes must go back to the budget that the
// other peers share, which has to outlive this object.
ZmtpPeer::~ZmtpPeer() {
    release();
}

std::string ZmtpPeer::greeting() {
    std::string greeting(kGreetingSize, '\0');
    greeting[0] = '\xff';
    greeting[8] = '\x01';
    greeting[9] = '\x7f';
    greeting[10] = 3;
    greeting.replace(12, kMechanism.size(), kMechanism);
    // One property: the name's length (11), the name, a four-byte value size of 3, and the value.
    std::string ready(1, static_cast<char>(11));
    ready += "Socket-Type";
    ready += std::string("\0\0\0\x03", 4) + "REP";
    return greeting + command("READY", ready);
}

bool ZmtpPeer::take(std::string_view bytes) {
    while (!failed_ && !bytes.empty()) {
        switch (stage_) {
        case Stage::Greeting:
        case Stage::Size: {
            const std::size_t wanted = stage_ == Stage::Greeting ? kGreetingSize : (flags_ & kLong ? 8 : 1);
            // Takes only what the header still lacks: with 3 of 8 size bytes gathered, at most 5
            // more.
            const std::size_t count = std::min(bytes.size(), wanted - header_.size());
            header_.append(bytes.substr(0, count));
            bytes.remove_prefix(count);
            if (header_.size() < wanted)
                break;
            if (stage_ == Stage::Greeting) {
                if (!isGreeting(header_))
                    return fail();
                stage_ = Stage::Flags;
            } else {
                remaining_ = bigEndian(header_);
                // Decided on the size alone, before any byte of the body is stored.
                if (!beginFrame(remaining_))
                    return fail();
                stage_ = Stage::Body;
                // An empty body has no bytes to bring the loop to the Body stage, so the frame
                // ends here. endFrame moves the stage on, so it must follow the assignment above.
                if (remaining_ == 0 && !endFrame())
                    return fail();
            }
            header_.clear();
            break;
        }
        case Stage::Flags:
            flags_ = static_cast<unsigned char>(bytes[0]);
            bytes.remove_prefix(1);
            // Reserved bits, or a command that claims more frames.
            if ((flags_ & ~(kMore | kLong | kCommand)) != 0 || (flags_ & (kMore | kCommand)) == (kMore | kCommand))
                return fail();
            stage_ = Stage::Size;
            break;
        case Stage::Body: {
            const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, bytes.size()));
            // With no target, the bytes are counted off and dropped.
            if (target_)
                target_->append(bytes.substr(0, count));
            bytes.remove_prefix(count);
            remaining_ -= count;
            if (remaining_ == 0 && !endFrame())
                return fail();
            break;
        }
        }
    }
    return !failed_;
}

std::string ZmtpPeer::takeOutgoing() {
    return std::exchange(outgoing_, std::string());
}

// Empties the slot but keeps the request's room and its in-flight mark, which last until replied.
ZmtpPeer::Request ZmtpPeer::takeRequest() {
    complete_ = false;
    return std::exchange(request_, Request());
}

// Repeats the request's envelope in order, then the empty delimiter, then the body as last frame.
// With no routing ids, the body "ok" goes out as 01 00 00 02 6f 6b.
std::string ZmtpPeer::replyFrames(const std::string& body) const {
    std::string bytes;
    for (const std::string& id : envelope_)
        bytes += frame(kMore, id);
    bytes += frame(kMore, "");
    return bytes + frame(0, body);
}

// To be called once the reply is sent: it clears the envelope that replyFrames needs.
void ZmtpPeer::replied() {
    release();
    envelope_.clear();
    in_flight_ = false;
}

bool ZmtpPeer::fail() {
    failed_ = true;
    release();
    return false;
}

bool ZmtpPeer::beginFrame(std::uint64_t size) {
    frame_size_ = size;
    target_ = nullptr;
    // Commands pass before the checks below, so a heartbeat is still answered while a reply is
    // owed. They have a buffer of their own and may come between a request's frames.
    if (flags_ & kCommand) {
        if (size > kMaxCommandSize)
            return false;
        command_.clear();
        target_ = &command_;
        return true;
    }
    // A message before the handshake, above the limit, or while a request
    // of this connection waits for its reply.
    if (!ready_ || (max_frame_size_ >= 0 && size > std::uint64_t(max_frame_size_)) || in_flight_)
        return false;
    if (part_ == Part::Envelope) {
        if (size == 0)
            return true;
        if (size > kMaxRoutingIdSize || envelope_.size() == kMaxEnvelope)
            return false;
        envelope_.emplace_back();
        target_ = &envelope_.back();
        return true;
    }
    // A body frame after the first is counted and read past.
    if (request_.frames++ > 0)
        return true;
    // The min keeps the subtraction from wrapping when the limit was lowered below what is taken.
    // With limit 100 and 70 taken, 30 bytes fit and 31 do not; with limit 50 and 70 taken, only an
    // empty body fits.
    if (budget_.limit >= 0 && size > std::uint64_t(budget_.limit) - std::min(budget_.taken, std::uint64_t(budget_.limit)))
        return false;
    try {
        // Reserved before the budget is charged, so a failed allocation leaves nothing to give
        // back.
        request_.body.reserve(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    held_ = size;
    budget_.taken += size;
    target_ = &request_.body;
    return true;
}

bool ZmtpPeer::endFrame() {
    stage_ = Stage::Flags;
    if (flags_ & kCommand)
        return endCommand();
    const bool more = (flags_ & kMore) != 0;
    if (part_ == Part::Envelope) {
        // The empty frame separates routing ids from the body, so a body must follow it.
        if (frame_size_ == 0 && more) {
            part_ = Part::Body;
        } else if (!more) {
            // No empty frame ends the envelope: no request.
            envelope_.clear();
        }
        return true;
    }
    if (!more) {
        part_ = Part::Envelope;
        complete_ = true;
        // From here beginFrame refuses further message frames until replied is called.
        in_flight_ = true;
    }
    return true;
}

bool ZmtpPeer::endCommand() {
    const std::string_view body(command_);
    // The name's length byte must not point past the end of the command.
    if (body.empty() || body.size() < 1 + std::size_t(static_cast<unsigned char>(body[0])))
        return false;
    const std::string_view name = body.substr(1, static_cast<unsigned char>(body[0]));
    const std::string_view data = body.substr(1 + name.size());
    if (!ready_) {
        // The first command has to be a valid READY; anything else fails the connection.
        ready_ = name == "READY" && fromARequester(data);
        return ready_;
    }
    if (name == "PING") {
        // A time to live of two bytes, then a context of at most 16.
        if (data.size() < 2 || data.size() > 18)
            return false;
        // Echoes the context without the time to live; it waits in outgoing_ for takeOutgoing.
        outgoing_ += command("PONG", data.substr(2));
        return true;
    }
    // An error ends the connection, as a second handshake does; any other
    // command means nothing to a reply socket.
    return name != "ERROR" && name != "READY";
}

void ZmtpPeer::release() {
    budget_.taken -= held_;
    // Zeroed so that a second release, as when the destructor follows fail, subtracts nothing.
    held_ = 0;
}

}  // namespace zimo
