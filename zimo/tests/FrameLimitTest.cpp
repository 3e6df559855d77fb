// A request frame above the server's limit is never read: the sender's
// connection is closed at the frame's size, the server takes no room for
// it, and it goes on answering other controllers. Many large requests in
// flight at once take no more than the server's memory limit. The server
// runs in a child process, so that its largest resident set is its own and
// a crash or a hang fails the case.

#include "zimo/ErrorMessage.h"
#include "zimo/ErrorMessageBuilder.h"
#include "zimo/MessageSerializer.h"
#include "zimo/Server.h"

#include <gtest/gtest.h>
#include <zmq.hpp>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zimo {
namespace {

std::string errorMessageFrame(const std::string& text) {
    return ErrorMessageBuilder::builder()->withMessage(text)->build()->serializeToBytes();
}

// Answers each request with "answered", one it cannot read with "unread",
// and ends after answering "stop".
[[noreturn]] void serveUntilStopped(const std::string& endpoint, std::int64_t limit,
                                    std::int64_t memory = Server::DefaultRequestMemoryLimit,
                                    int connections = Server::DefaultMaxConnections) {
    ::alarm(30);
    Server server;
    if (limit != Server::DefaultMaxFrameSize)
        server.setMaxFrameSize(limit);
    if (memory != Server::DefaultRequestMemoryLimit)
        server.setRequestMemoryLimit(memory);
    if (connections != Server::DefaultMaxConnections)
        server.setMaxConnections(connections);
    server.bind(endpoint);
    for (;;) {
        std::string answer = "answered";
        bool stop = false;
        try {
            auto request = server.blocking_receive();
            if (!request)
                continue;
            auto* error = dynamic_cast<ErrorMessage*>(request.get());
            stop = error && error->message() == "stop";
        } catch (const std::runtime_error&) {
            answer = "unread";
        }
        server.send(errorMessageFrame(answer));
        if (stop) {
            // Closing lets the last reply go out first.
            server.terminate();
            ::_exit(0);
        }
    }
}

class FrameLimit : public ::testing::Test {
protected:

    // What the server answers a new controller's request; empty for no answer.
    std::string ask(zmq::context_t& context, const std::string& frame) {
        zmq::socket_t client(context, zmq::socket_type::req);
        client.set(zmq::sockopt::linger, 0);
        client.set(zmq::sockopt::rcvtimeo, 10000);
        client.connect(endpoint);
        client.send(zmq::buffer(frame));
        zmq::message_t reply;
        if (!client.recv(reply))
            return "";
        auto message = MessageSerializer().fromBytes(reply.to_string());
        return dynamic_cast<ErrorMessage&>(*message).message();
    }

    // The frame goes out on a connection of its own, and the sender learns
    // that the server closed it, or takes its reply: "closed" or the reply.
    std::string sendAndWatch(zmq::context_t& context, const std::string& frame) {
        zmq::socket_t client(context, zmq::socket_type::req);
        client.set(zmq::sockopt::linger, 0);
        // A name of its own: one that a monitor had before may still be taken.
        const std::string watched = "inproc://watch" + std::to_string(++watches);
        zmq_socket_monitor(client.handle(), watched.c_str(), ZMQ_EVENT_DISCONNECTED);
        zmq::socket_t watch(context, zmq::socket_type::pair);
        watch.connect(watched);
        client.connect(endpoint);
        client.send(zmq::buffer(frame));
        zmq::pollitem_t items[] = {{client.handle(), 0, ZMQ_POLLIN, 0}, {watch.handle(), 0, ZMQ_POLLIN, 0}};
        zmq::poll(items, 2, std::chrono::milliseconds(20000));
        std::string seen = "nothing";
        if (items[0].revents & ZMQ_POLLIN) {
            zmq::message_t reply;
            (void)client.recv(reply);
            seen = dynamic_cast<ErrorMessage&>(*MessageSerializer().fromBytes(reply.to_string())).message();
        } else if (items[1].revents & ZMQ_POLLIN) {
            seen = "closed";
        }
        zmq_socket_monitor(client.handle(), nullptr, 0);
        return seen;
    }

    // An abstract socket of this process and case, which leaves no file.
    const std::string endpoint = "ipc://@zimo-frames-" + std::to_string(::getpid()) + "-" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
    int watches = 0;
};

struct Served {
    int status = -1;
    long peakKilobytes = 0;
};

Served waitFor(pid_t server) {
    Served served;
    rusage usage{};
    ::wait4(server, &served.status, 0, &usage);
    served.peakKilobytes = usage.ru_maxrss;
    return served;
}

// A frame of the default limit and one byte more, then a request of
// another controller: the large frame is refused unread, the other answered.
TEST_F(FrameLimit, AFrameAboveTheLimitIsRefusedUnreadAndTheServerAnswersOn) {
    const pid_t server = ::fork();
    ASSERT_GE(server, 0);
    if (server == 0)
        serveUntilStopped(endpoint, Server::DefaultMaxFrameSize);
    {
        zmq::context_t context;
        const std::string large(std::size_t(Server::DefaultMaxFrameSize) + 1, 'x');
        EXPECT_EQ(sendAndWatch(context, large), "closed");
        EXPECT_EQ(ask(context, errorMessageFrame("hello")), "answered");
        EXPECT_EQ(ask(context, errorMessageFrame("stop")), "answered");
    }
    const Served served = waitFor(server);
    EXPECT_TRUE(WIFEXITED(served.status) && WEXITSTATUS(served.status) == 0) << served.status;
    // Well below the frame's 64 MiB.
    EXPECT_LT(served.peakKilobytes, 32 * 1024);
}

// The limit is the server's setting: a frame within it is read, one above
// it is not.
TEST_F(FrameLimit, TheLimitIsASetting) {
    const std::int64_t limit = 4096;
    const pid_t server = ::fork();
    ASSERT_GE(server, 0);
    if (server == 0)
        serveUntilStopped(endpoint, limit);
    {
        zmq::context_t context;
        // Bytes that are no message at all.
        EXPECT_EQ(sendAndWatch(context, std::string(limit, '\xff')), "unread");
        EXPECT_EQ(sendAndWatch(context, std::string(limit + 1, '\xff')), "closed");
        EXPECT_EQ(ask(context, errorMessageFrame("stop")), "answered");
    }
    const Served served = waitFor(server);
    EXPECT_TRUE(WIFEXITED(served.status) && WEXITSTATUS(served.status) == 0) << served.status;
}

// A controller's socket, watched from before it connects: whether the
// server closed its connection, and how many replies it still waits for.
struct Watched {
    Watched(zmq::context_t& context, zmq::socket_type type, const std::string& endpoint, int replies)
        : socket(context, type), watch(context, zmq::socket_type::pair), replies(replies) {
        static int watches = 0;
        const std::string watched = "inproc://settle" + std::to_string(++watches);
        socket.set(zmq::sockopt::linger, 0);
        zmq_socket_monitor(socket.handle(), watched.c_str(), ZMQ_EVENT_DISCONNECTED);
        watch.connect(watched);
        socket.connect(endpoint);
    }
    ~Watched() { zmq_socket_monitor(socket.handle(), nullptr, 0); }

    // The request's bytes go out without a copy: the socket goes before them.
    void send(const std::string& request, zmq::send_flags flags) {
        zmq::message_t part(const_cast<char*>(request.data()), request.size(), nullptr);
        socket.send(part, flags);
    }

    // Until the replies came or the server closed the connection: false when
    // neither happened within 20 s.
    bool settled() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            zmq::pollitem_t items[] = {{socket.handle(), 0, ZMQ_POLLIN, 0}, {watch.handle(), 0, ZMQ_POLLIN, 0}};
            zmq::poll(items, 2, std::chrono::milliseconds(100));
            zmq::message_t reply;
            while (replies > 0 && (items[0].revents & ZMQ_POLLIN) && socket.recv(reply, zmq::recv_flags::dontwait))
                replies -= reply.more() ? 0 : 1;
            if (replies <= 0 || (items[1].revents & ZMQ_POLLIN))
                return true;
        }
        return false;
    }

    zmq::socket_t socket;
    zmq::socket_t watch;
    int replies;
};

using Sockets = std::vector<std::unique_ptr<Watched>>;

// Eight requests of 60 MiB each go out at once.
struct Flood {
    const char* name;
    Sockets (*send)(zmq::context_t&, const std::string& endpoint, const std::string& request);
};

const Flood floods[] = {
    {"OneRequestOfEightParts",
     [](zmq::context_t& context, const std::string& endpoint, const std::string& request) {
         Sockets sockets;
         sockets.push_back(std::make_unique<Watched>(context, zmq::socket_type::req, endpoint, 1));
         for (int part = 0; part < 8; ++part)
             sockets.back()->send(request, part < 7 ? zmq::send_flags::sndmore : zmq::send_flags::none);
         return sockets;
     }},
    {"EightRequestsOfADealerThatDoesNotWait",
     [](zmq::context_t& context, const std::string& endpoint, const std::string& request) {
         Sockets sockets;
         sockets.push_back(std::make_unique<Watched>(context, zmq::socket_type::dealer, endpoint, 8));
         for (int sent = 0; sent < 8; ++sent) {
             sockets.back()->socket.send(zmq::const_buffer(), zmq::send_flags::sndmore);
             sockets.back()->send(request, zmq::send_flags::none);
         }
         return sockets;
     }},
    {"EightControllersAtOnce",
     [](zmq::context_t& context, const std::string& endpoint, const std::string& request) {
         Sockets sockets;
         for (int sent = 0; sent < 8; ++sent) {
             sockets.push_back(std::make_unique<Watched>(context, zmq::socket_type::req, endpoint, 1));
             sockets.back()->send(request, zmq::send_flags::none);
         }
         return sockets;
     }},
};

class RequestMemory : public FrameLimit, public ::testing::WithParamInterface<Flood> {};

// To a server whose requests may take two frames of the default limit at
// once: its largest resident set grows by no more than that, whichever way
// the requests come, and the next controller is answered.
TEST_P(RequestMemory, EightLargeRequestsInFlightTakeNoMoreThanTheLimit) {
    const std::int64_t memory = 2 * Server::DefaultMaxFrameSize;
    const pid_t server = ::fork();
    ASSERT_GE(server, 0);
    if (server == 0)
        serveUntilStopped(endpoint, Server::DefaultMaxFrameSize, memory);
    {
        zmq::context_t context;
        // Bytes that are no message, so that the server's decoding takes
        // no room of its own.
        const std::string request(std::size_t(60) << 20, '\xff');
        Sockets sockets = GetParam().send(context, endpoint, request);
        for (const auto& socket : sockets)
            EXPECT_TRUE(socket->settled());
        EXPECT_EQ(ask(context, errorMessageFrame("hello")), "answered");
        EXPECT_EQ(ask(context, errorMessageFrame("stop")), "answered");
        sockets.clear();
    }
    const Served served = waitFor(server);
    EXPECT_TRUE(WIFEXITED(served.status) && WEXITSTATUS(served.status) == 0) << served.status;
#ifndef KORVO_ASAN
    // The server's own start takes less than 32 MiB (above). The address
    // sanitizer keeps freed requests resident in its quarantine.
    EXPECT_LT(served.peakKilobytes, (memory >> 10) + 32 * 1024);
#endif
}

INSTANTIATE_TEST_SUITE_P(FrameLimit, RequestMemory, ::testing::ValuesIn(floods),
                         [](const ::testing::TestParamInfo<Flood>& info) { return std::string(info.param.name); });

// With room for one controller, a second is not answered while the first
// stays connected, and is once the first has gone.
TEST_F(FrameLimit, AControllerBeyondTheConnectionLimitIsAnsweredOnceAnotherLeaves) {
    const pid_t server = ::fork();
    ASSERT_GE(server, 0);
    if (server == 0)
        serveUntilStopped(endpoint, Server::DefaultMaxFrameSize, Server::DefaultRequestMemoryLimit, 1);
    {
        zmq::context_t context;
        const auto controller = [&] {
            auto socket = std::make_unique<zmq::socket_t>(context, zmq::socket_type::req);
            socket->set(zmq::sockopt::linger, 0);
            socket->connect(endpoint);
            socket->send(zmq::buffer(errorMessageFrame("hello")));
            return socket;
        };
        const auto answered = [](zmq::socket_t& socket, std::chrono::milliseconds wait) {
            zmq::pollitem_t item{socket.handle(), 0, ZMQ_POLLIN, 0};
            return zmq::poll(&item, 1, wait) == 1;
        };
        auto first = controller();
        ASSERT_TRUE(answered(*first, std::chrono::seconds(20)));
        auto second = controller();
        EXPECT_FALSE(answered(*second, std::chrono::milliseconds(500)));
        first.reset();
        EXPECT_TRUE(answered(*second, std::chrono::seconds(20)));
        second.reset();
        EXPECT_EQ(ask(context, errorMessageFrame("stop")), "answered");
    }
    const Served served = waitFor(server);
    EXPECT_TRUE(WIFEXITED(served.status) && WEXITSTATUS(served.status) == 0) << served.status;
}

TEST(FrameLimitSetting, IsTheDefaultUntilSet) {
    Server server;
    EXPECT_EQ(server.maxFrameSize(), std::int64_t(64) << 20);
    server.setMaxFrameSize(1024);
    EXPECT_EQ(server.maxFrameSize(), 1024);
}

}  // namespace
}  // namespace zimo
