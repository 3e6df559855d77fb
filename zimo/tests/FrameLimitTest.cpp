// A request frame above the server's limit is never read: the sender's
// connection is closed at the frame's size, the server takes no room for
// it, and it goes on answering other controllers. The server runs in a
// child process, so that its largest resident set is its own and a crash
// or a hang fails the case.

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
#include <string>

namespace zimo {
namespace {

std::string errorMessageFrame(const std::string& text) {
    return ErrorMessageBuilder::builder()->withMessage(text)->build()->serializeToBytes();
}

// Answers each request with "answered", one it cannot read with "unread",
// and ends after answering "stop".
[[noreturn]] void serveUntilStopped(const std::string& endpoint, std::int64_t limit) {
    ::alarm(30);
    Server server;
    if (limit != Server::DefaultMaxFrameSize)
        server.setMaxFrameSize(limit);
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

TEST(FrameLimitSetting, IsTheDefaultUntilSet) {
    Server server;
    EXPECT_EQ(server.maxFrameSize(), std::int64_t(64) << 20);
    server.setMaxFrameSize(1024);
    EXPECT_EQ(server.maxFrameSize(), 1024);
}

}  // namespace
}  // namespace zimo
