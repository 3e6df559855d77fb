// The server's end of one connection, fed the bytes a controller sends: a
// request socket's greeting, handshake and requests are read in any
// chunking, and every other greeting, handshake or frame that a reply
// socket would not take closes the connection, before the room for a large
// frame is taken.

#include "zimo/ZmtpPeer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zimo {
namespace {

std::string frame(unsigned char flags, const std::string& body) {
    std::string bytes;
    if (body.size() > 255) {
        bytes += static_cast<char>(flags | 0x02);
        for (int shift = 56; shift >= 0; shift -= 8)
            bytes += static_cast<char>((body.size() >> shift) & 0xff);
    } else {
        bytes += static_cast<char>(flags);
        bytes += static_cast<char>(body.size());
    }
    return bytes + body;
}

std::string greeting(char major = 3, const std::string& mechanism = "NULL") {
    std::string bytes(64, '\0');
    bytes[0] = '\xff';
    bytes[9] = '\x7f';
    bytes[10] = major;
    bytes[11] = 1;
    bytes.replace(12, mechanism.size(), mechanism);
    return bytes;
}

std::string command(const std::string& name, const std::string& data) {
    return frame(0x04, std::string(1, static_cast<char>(name.size())) + name + data);
}

std::string property(const std::string& name, const std::string& value) {
    return std::string(1, static_cast<char>(name.size())) + name + std::string(3, '\0') +
           static_cast<char>(value.size()) + value;
}

std::string handshake(const std::string& type = "REQ") {
    return greeting() + command("READY", property("Socket-Type", type) + property("Identity", ""));
}

// A request socket's request: the empty frame that ends its envelope, then
// the body.
std::string request(const std::string& body) { return frame(0x01, "") + frame(0x00, body); }

struct Fed {
    bool open;
    bool hasRequest;
};

Fed feed(ZmtpPeer& peer, const std::string& bytes, std::size_t chunk = 0) {
    bool open = true;
    for (std::size_t at = 0; open && at < bytes.size(); at += chunk ? chunk : bytes.size())
        open = peer.take(std::string_view(bytes).substr(at, chunk ? chunk : bytes.size()));
    return {open, peer.hasRequest()};
}

TEST(ZmtpPeer, ARequestSocketsRequestIsReadInAnyChunkingAndAnswered) {
    for (std::size_t chunk : {0, 1, 7}) {
        SCOPED_TRACE(chunk);
        ZmtpPeer::Budget budget;
        ZmtpPeer peer(1024, budget);
        const std::string body(300, 'b');
        const Fed fed = feed(peer, handshake() + request(body), chunk);
        ASSERT_TRUE(fed.open && fed.hasRequest);
        EXPECT_EQ(budget.taken, body.size());
        const ZmtpPeer::Request taken = peer.takeRequest();
        EXPECT_EQ(taken.body, body);
        EXPECT_EQ(taken.frames, 1u);
        EXPECT_EQ(peer.replyFrames("answer"), frame(0x01, "") + frame(0x00, "answer"));
        peer.replied();
        EXPECT_EQ(budget.taken, 0u);
        EXPECT_TRUE(feed(peer, request("next")).hasRequest) << "the next request is read after the reply";
    }
}

// What a broker puts in front of a request comes back in front of its reply,
// a message without the empty frame is dropped as a reply socket drops it,
// and of a request of several bodies only the first is kept.
TEST(ZmtpPeer, EnvelopesAndBodiesAreKeptAsAReplySocketKeepsThem) {
    ZmtpPeer::Budget budget;
    ZmtpPeer peer(1024, budget);
    const std::string routed = frame(0x01, "broker") + request("body");
    ASSERT_TRUE(feed(peer, handshake() + frame(0x00, "no envelope") + routed).hasRequest);
    EXPECT_EQ(peer.takeRequest().body, "body");
    EXPECT_EQ(peer.replyFrames("answer"), frame(0x01, "broker") + frame(0x01, "") + frame(0x00, "answer"));
    peer.replied();
    ASSERT_TRUE(feed(peer, frame(0x01, "") + frame(0x01, "first") + frame(0x01, "second") + frame(0x00, "third"))
                    .hasRequest);
    const ZmtpPeer::Request several = peer.takeRequest();
    EXPECT_EQ(several.body, "first");
    EXPECT_EQ(several.frames, 3u);
}

TEST(ZmtpPeer, AHeartbeatIsAnsweredWithItsContext) {
    ZmtpPeer::Budget budget;
    ZmtpPeer peer(1024, budget);
    ASSERT_TRUE(feed(peer, handshake() + command("PING", std::string("\0\x0a", 2) + "ctx")).open);
    EXPECT_EQ(peer.takeOutgoing(), command("PONG", "ctx"));
    EXPECT_EQ(peer.takeOutgoing(), "");
}

struct Refused {
    const char* name;
    std::string bytes;
};

class RefusedBytes : public ::testing::TestWithParam<Refused> {};

// The connection is closed, and no room is left taken: frames may hold
// 1024 bytes, the requests of every connection 512.
TEST_P(RefusedBytes, CloseTheConnection) {
    ZmtpPeer::Budget budget{512};
    {
        ZmtpPeer peer(1024, budget);
        EXPECT_FALSE(feed(peer, GetParam().bytes).open);
        EXPECT_FALSE(peer.take("more")) << "a closed connection reads nothing more";
    }
    EXPECT_EQ(budget.taken, 0u);
}

const std::string frameHeaderAbove1024 = std::string("\x02\0\0\0\0\0\0\x04\x01", 9);

INSTANTIATE_TEST_SUITE_P(
    ZmtpPeer, RefusedBytes,
    ::testing::Values(Refused{"NoSignature", "GET / HTTP/1.1\r\n" + std::string(48, ' ')},
                      Refused{"AnOlderVersion", greeting(2)},
                      Refused{"ASecurityMechanism", greeting(3, "PLAIN")},
                      Refused{"APublisher", greeting() + command("READY", property("Socket-Type", "PUB"))},
                      Refused{"NoSocketType", greeting() + command("READY", property("Identity", "x"))},
                      Refused{"AHandshakeCutShort", greeting() + command("READY", std::string("\x0bSocket-Type\0\0\0\x09REQ", 19))},
                      Refused{"AMessageBeforeTheHandshake", greeting() + request("early")},
                      Refused{"ASecondHandshake", handshake() + command("READY", property("Socket-Type", "REQ"))},
                      Refused{"AnError", handshake() + command("ERROR", "\x03" "bye")},
                      Refused{"ReservedFlags", handshake() + frame(0x08, "")},
                      Refused{"ACommandOfSeveralFrames", handshake() + frame(0x05, "\x04PING\0\0")},
                      Refused{"ACommandAboveItsLimit", handshake() + command("X", std::string(5000, 'x'))},
                      Refused{"AFrameAboveTheLimitAtItsSize", handshake() + frame(0x01, "") + frameHeaderAbove1024},
                      Refused{"ARequestTheBudgetHasNoRoomFor", handshake() + request(std::string(600, 'a'))},
                      Refused{"ASecondRequestBeforeTheReply", handshake() + request("one") + request("two")},
                      Refused{"ARoutingIdAbove255Bytes", handshake() + frame(0x01, std::string(256, 'i')) + request("x")}),
    [](const ::testing::TestParamInfo<Refused>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zimo
