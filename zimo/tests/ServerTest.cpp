// A controller's REQ socket talking to the server over ipc:// in a temporary
// directory.

#include "TestBytes.h"

#include "zimo/ControlMessage.h"
#include "zimo/ErrorMessage.h"
#include "zimo/ErrorMessageBuilder.h"
#include "zimo/HandshakeInitMessage.h"
#include "zimo/HandshakeMessageBuilderImpl.h"
#include "zimo/MessageSerializer.h"
#include "zimo/Server.h"
#include "zimo/SensorMessageBuilderImpl.h"
#include "zimo/zmqpp/zmq_internal_exception.h"

#include <gtest/gtest.h>
#include <zmq.hpp>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

namespace zimo {
namespace {

using test::bytes;

// Gives each test its own directory, server and connected REQ client, so that sockets of different
// tests cannot meet. The client lives in a separate ZeroMQ context, and the two ends share nothing
// but the ipc endpoint.
class ServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so the pattern must be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/zimo-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
        endpoint = "ipc://" + directory + "/server.ipc";
        server.bind(endpoint);
        // The receive timeout, in milliseconds, makes a missing reply end in a null result instead
        // of a hanging test. With linger at 0, closing the client drops unsent frames, so
        // destroying its context does not wait for them.
        client.set(zmq::sockopt::rcvtimeo, 5000);
        client.set(zmq::sockopt::linger, 0);
        client.connect(endpoint);
    }

    void TearDown() override {
        // Both ends are closed before the directory holding the socket file is removed. A test may
        // already have terminated the server, so terminate() must tolerate another call here.
        client.close();
        server.terminate();
        std::filesystem::remove_all(directory);
    }

    void request(const std::string& frame) {
        // A REQ socket alternates strictly between sending and receiving, so a test must read the
        // reply before it calls this again. A failed ASSERT returns from this helper only, and the
        // test itself goes on.
        ASSERT_TRUE(client.send(zmq::buffer(frame)));
    }

    std::unique_ptr<Message> reply() {
        zmq::message_t frame;
        // recv gives an empty result when the timeout expires, and callers see that as a null
        // message.
        if (!client.recv(frame))
            return nullptr;
        return MessageSerializer().fromBytes(frame.to_string());
    }

    // Polls without blocking, as the simulation's listeners do, until a request arrives.
    std::unique_ptr<Message> serverReceive() {
        // receive(false) returns null while nothing has arrived, so the loop sleeps a millisecond
        // between attempts and gives up with null after five seconds. Exceptions from receive pass
        // straight to the caller.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            if (auto message = server.receive(false))
                return message;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return nullptr;
    }

    std::string directory;
    std::string endpoint;
    Server server;
    // The context is declared before the socket because members are constructed in this order and
    // destroyed in reverse: the socket needs the context first and must be gone before it.
    zmq::context_t clientContext;
    zmq::socket_t client{clientContext, zmq::socket_type::req};
};

std::string gripControlFrame() {
    protobuf::ControlMessage message;
    message.set_messagetype(protobuf::ControlMessageType);
    auto& arm = (*message.mutable_objects())["arm"];
    arm.add_angles(0.25);
    (*arm.mutable_controlevents())["grip"] = true;
    return message.SerializeAsString();
}

std::string errorFrame(const std::string& text) {
    return ErrorMessageBuilder::builder()->withMessage(text)->build()->serializeToBytes();
}

// The two flags must be opposites at every point: the server either owes a reply or awaits a
// request.
void expectOwed(Server& server, bool owed) {
    EXPECT_EQ(server.must_send(), owed);
    EXPECT_EQ(server.must_recv(), !owed);
}

TEST_F(ServerTest, NothingWaitingLeavesTheServerAwaitingARequest) {
    expectOwed(server, false);
    // An empty poll is not an error and does not count as a request, so the server still awaits
    // one afterwards.
    EXPECT_EQ(server.receive(false), nullptr);
    std::string frame = "untouched";
    EXPECT_FALSE(server.receive_bytes(frame));
    expectOwed(server, false);
}

TEST_F(ServerTest, Conversation) {
    // Handshake request and reply.
    request(bytes({0x10, 0x01}));
    auto init = serverReceive();
    ASSERT_TRUE(init);
    // The two request bytes carry no message type field, yet the serializer has to recognise them
    // as a handshake init.
    EXPECT_NE(dynamic_cast<HandshakeInitMessage*>(init.get()), nullptr);
    expectOwed(server, true);

    auto handshake = HandshakeMessageBuilderImpl::builder();
    handshake->withControlType(Angle)->withSimulationSettings({0.01});
    handshake->withRobot("arm")->withControlsInOrder({"shoulder"})->withControlEvent("grip", Activated);
    EXPECT_TRUE(server.send(*handshake->build()));
    // Sending the reply is what returns the server to awaiting a request. The following exchanges
    // depend on this alternation.
    expectOwed(server, false);

    auto described = toHandshakeMessage(reply());
    ASSERT_TRUE(described);
    EXPECT_EQ(described->controlsInOrder("arm"), std::vector<std::string>{"shoulder"});
    EXPECT_EQ(described->simulationSettings().timeStep, 0.01);

    // Control request and sensor reply.
    request(gripControlFrame());
    auto received = serverReceive();
    ASSERT_TRUE(received);
    // Casting to a reference throws std::bad_cast if another kind arrived. The reference points
    // into received, which must stay alive while control is used.
    auto& control = dynamic_cast<ControlMessage&>(*received);
    EXPECT_TRUE(control.has_object("arm"));
    EXPECT_EQ(control.angles("arm"), std::vector<double>{0.25});
    EXPECT_TRUE(control.controlEvent("arm", "grip"));
    expectOwed(server, true);

    auto sensors = SensorMessageBuilderImpl::builder();
    sensors->withSimulatedTime(0.02);
    sensors->object("arm")->withAngles({0.25})->withSensor("grip")->withActivated(true);
    EXPECT_TRUE(server.send(*sensors->build()));
    expectOwed(server, false);

    auto measured = toSensorMessage(reply());
    ASSERT_TRUE(measured);
    EXPECT_EQ(measured->angles("arm"), std::vector<double>{0.25});
    EXPECT_TRUE(measured->sensorBool("arm", "grip", 0));

    // The controller's error message; no reply is given, and a second
    // receive while the reply is owed is refused by the socket.
    request(errorFrame("bye"));
    auto error = serverReceive();
    ASSERT_TRUE(error);
    EXPECT_EQ(dynamic_cast<ErrorMessage&>(*error).message(), "bye");
    expectOwed(server, true);
    try {
        // The reply to "bye" has not been sent, so the socket is in the wrong state for receiving
        // and reports EFSM. The refusal must leave the reply owed, which is checked after both
        // forms of receive.
        server.receive(false);
        ADD_FAILURE() << "second receive while a reply is owed";
    } catch (const zmqpp::zmq_internal_exception& failure) {
        EXPECT_EQ(failure.zmq_error(), EFSM);
        EXPECT_STRNE(failure.what(), "");
    }
    std::string frame;
    EXPECT_THROW(server.receive_bytes(frame), zmqpp::zmq_internal_exception);
    expectOwed(server, true);

    // Terminating works with a reply still owed and may be repeated; TearDown calls it a third
    // time.
    server.terminate();
    server.terminate();
}

TEST_F(ServerTest, BytesInAndOut) {
    request(bytes({0x08, 0x06}));
    std::string frame;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // receive_bytes returns false until a frame arrives. If the deadline passes first, frame stays
    // empty and the comparison below reports it.
    while (!server.receive_bytes(frame) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(frame, bytes({0x08, 0x06}));
    expectOwed(server, true);
    EXPECT_TRUE(server.send(bytes({0x08, 0x04})));
    expectOwed(server, false);
    auto answer = reply();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->messageType(), protobuf::ResetMessageType);
}

TEST_F(ServerTest, SendWhenNoReplyIsOwedIsRefused) {
    try {
        // A reply socket must receive before it may send, so the first send on a fresh server is
        // refused with EFSM and leaves the state as it was.
        server.send(bytes({0x08, 0x04}));
        ADD_FAILURE() << "send without a request";
    } catch (const zmqpp::zmq_internal_exception& failure) {
        EXPECT_EQ(failure.zmq_error(), EFSM);
    }
    expectOwed(server, false);
}

// Each bad request throws std::runtime_error, leaves a reply owed, and the
// reply still goes out, so the conversation goes on.
TEST_F(ServerTest, BadRequestsLeaveTheServerUsable) {
    const std::string control = gripControlFrame();
    struct Case {
        const char* what;
        std::function<void()> send;
        const char* prefix;
    };
    // The lambdas capture control and the fixture by reference and run inside this test. The
    // truncated case drops the last two bytes, so a length inside the frame promises more data
    // than follows.
    const std::vector<Case> cases = {
        {"unknown kind", [&] { request(bytes({0x08, 0x07})); }, "Serializing not implemented for: "},
        {"truncated frame", [&] { request(control.substr(0, control.size() - 2)); }, "Malformed message: "},
        {"two frames",
         [&] {
             // sndmore joins both sends into one multipart message, so the server gets two frames
             // from one request although each is a valid control message by itself.
             ASSERT_TRUE(client.send(zmq::buffer(control), zmq::send_flags::sndmore));
             ASSERT_TRUE(client.send(zmq::buffer(control)));
         },
         "Malformed message: "},
    };
    for (const auto& c : cases) {
        c.send();
        bool thrown = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!thrown && std::chrono::steady_clock::now() < deadline) {
            try {
                // A null result means nothing has arrived yet and polling continues. A returned
                // message means the bad request was accepted, so the loop ends with thrown still
                // false and the check below fails.
                if (server.receive(false))
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            } catch (const std::runtime_error& error) {
                EXPECT_EQ(std::string(error.what()).rfind(c.prefix, 0), 0u) << c.what << ": " << error.what();
                thrown = true;
            }
        }
        EXPECT_TRUE(thrown) << c.what;
        expectOwed(server, true);
        // The reply is needed on both sides: it frees the server to receive again, and the client
        // cannot send the next case before it has read an answer. Using the case name as text
        // shows that the answer belongs to this case.
        EXPECT_TRUE(server.send(*ErrorMessageBuilder::builder()->withMessage(c.what)->build())) << c.what;
        auto answer = reply();
        ASSERT_TRUE(answer) << c.what;
        EXPECT_EQ(dynamic_cast<ErrorMessage&>(*answer).message(), c.what);
    }

    // After the failed requests, a valid one must still be parsed on the same connection.
    request(gripControlFrame());
    auto good = serverReceive();
    ASSERT_TRUE(good);
    EXPECT_EQ(good->messageType(), protobuf::ControlMessageType);
}

TEST_F(ServerTest, BlockingReceiveWaitsForTheRequest) {
    std::thread controller([&] {
        // The delay makes it likely that the server is already blocked when the request is sent;
        // the result is the same if it is not.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        request(bytes({0x08, 0x04}));
    });
    auto message = server.blocking_receive();
    // The join comes before the ASSERT, since returning early with a joinable thread would end the
    // process. It also hands the client socket back to this thread before TearDown closes it, as
    // ZeroMQ sockets must not be used by two threads at once.
    controller.join();
    ASSERT_TRUE(message);
    EXPECT_EQ(message->messageType(), protobuf::ResetMessageType);
    expectOwed(server, true);
}

TEST(Server, BindFailureCarriesTheZeroMQError) {
    Server server;
    try {
        server.bind("tcp://127.0.0.1:not-a-port");
        ADD_FAILURE() << "bind accepted a malformed endpoint";
    } catch (const zmqpp::zmq_internal_exception& failure) {
        EXPECT_NE(failure.zmq_error(), 0);
        // The exception's text is ZeroMQ's own description of the error number it carries.
        EXPECT_STREQ(failure.what(), zmq_strerror(failure.zmq_error()));
    }
    EXPECT_FALSE(server.must_send());
}

TEST(Server, TerminateThenDestructionClosesOnce) {
    auto server = std::make_unique<Server>();
    // The * asks for a free port, so the test cannot collide with one in use.
    server->bind("tcp://127.0.0.1:*");
    server->terminate();
    server->terminate();
    // The destructor runs after the socket was already closed and must not close it again.
    server.reset();
}

TEST(Server, TransfersAfterTerminateFailAsOnAClosedSocket) {
    Server server;
    server.terminate();
    std::string frame;
    EXPECT_THROW(server.receive(false), zmqpp::zmq_internal_exception);
    EXPECT_THROW(server.receive_bytes(frame), zmqpp::zmq_internal_exception);
    EXPECT_THROW(server.send(frame), zmqpp::zmq_internal_exception);
    EXPECT_THROW(server.bind("tcp://127.0.0.1:*"), zmqpp::zmq_internal_exception);
    // Unlike the transfers and bind, asking for the state of a terminated server does not throw;
    // it reports that no reply is owed.
    EXPECT_FALSE(server.must_send());
}

} // namespace
} // namespace zimo
