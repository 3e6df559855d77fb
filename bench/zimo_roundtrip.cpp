// Round trip of a control request and its sensor reply for one robot with six
// joints: through zimo::Server (decode, read, build, encode) against a bare
// REQ/REP loop that answers with the same bytes.

#include "zimo/ControlMessage.h"
#include "zimo/MessageSerializer.h"
#include "zimo/ResetMessageBuilder.h"
#include "zimo/SensorMessageBuilderImpl.h"
#include "zimo/Server.h"

#include <benchmark/benchmark.h>
#include <zmq.hpp>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <thread>

namespace {

// Sizes the request's angles and the reply's velocities and torques alike; the reply's angles come
// from the caller's list.
constexpr int kJoints = 6;
const std::string kRobot = "robot";

std::string controlBytes() {
    zimo::protobuf::ControlMessage message;
    message.set_messagetype(zimo::protobuf::ControlMessageType);
    auto& robot = (*message.mutable_objects())[kRobot];
    // Gives 0.1 * joint, so 0 for the first joint and about 0.5 for the sixth. expectedSensorBytes
    // repeats this formula, and the two must stay equal or the reply check in controllerLoop fails
    // for the zimo server.
    for (int joint = 0; joint < kJoints; ++joint)
        robot.add_angles(0.1 * joint);
    return message.SerializeAsString();
}

// Everything but the angles is a constant, so equal angles give equal readings. The server thread,
// the expected bytes and the message benchmark all build their reply here, which keeps their work
// and sizes comparable.
std::unique_ptr<zimo::SensorMessage> sensorReply(const std::vector<double>& angles) {
    std::vector<double> velocities(kJoints, 0.5), torques(kJoints, 1.5);
    auto builder = zimo::SensorMessageBuilderImpl::builder();
    builder->withSimulatedTime(0.01);
    builder->object(kRobot)
        ->withAngles(angles)
        ->withAngularVelocities(velocities)
        ->withTorques(torques)
        ->withPosition({1.0, 2.0, 3.0})
        ->withRPY({0.0, 0.1, 0.2});
    return builder->build();
}

// Serialised once, because bareServe recognises a reset by comparing whole messages with these
// bytes, while zimoServe looks at the decoded message type.
const std::string kReset = zimo::ResetMessageBuilder::builder()->build()->serializeToBytes();

// Serves requests until a reset request arrives, which it acknowledges.
void zimoServe(zimo::Server& server) {
    for (;;) {
        auto request = server.blocking_receive();
        if (request->messageType() == zimo::protobuf::ResetMessageType) {
            // The acknowledgement has to go out before the return: the controller's REQ socket
            // waits in recv for it, and the join comes only after that.
            server.send(*zimo::ResetMessageBuilder::builder()->build());
            return;
        }
        // A request that is neither a reset nor a control message makes this reference cast throw
        // std::bad_cast.
        auto& control = dynamic_cast<zimo::ControlMessage&>(*request);
        server.send(*sensorReply(control.angles(kRobot)));
    }
}

void bareServe(zmq::socket_t& socket, const std::string& reply) {
    zmq::message_t request;
    for (;;) {
        (void)socket.recv(request);
        // A byte comparison instead of decoding, so that the baseline carries no protobuf work.
        const bool reset = request.to_string_view() == kReset;
        socket.send(zmq::buffer(reset ? kReset : reply));
        if (reset)
            return;
    }
}

// Owns a fresh temporary directory for one benchmark run. Callers declare it before their sockets,
// so it is destroyed after them and the socket file keeps its directory while in use.
class Endpoint {
public:
    Endpoint() {
        // mkdtemp overwrites the X characters in place, hence a writable array and not a pointer
        // to a literal.
        char pattern[] = "/tmp/zimo-bench-XXXXXX";
        if (!mkdtemp(pattern))
            throw std::runtime_error("cannot create a temporary directory");
        directory_ = pattern;
    }
    ~Endpoint() { std::filesystem::remove_all(directory_); }
    std::string address() const { return "ipc://" + directory_ + "/bench.ipc"; }

private:
    std::string directory_;
};

// The client side of both transport benchmarks. It sends and receives in strict alternation, as a
// REQ socket demands, and finally sends the reset that lets the serving thread end.
void controllerLoop(benchmark::State& state, const std::string& address, const std::string& expectedReply) {
    zmq::context_t context;
    zmq::socket_t client(context, zmq::socket_type::req);
    client.connect(address);
    const std::string control = controlBytes();
    zmq::message_t reply;
    for (auto _ : state) {
        client.send(zmq::buffer(control));
        (void)client.recv(reply);
    }
    // Looks at the last reply only, outside the timed loop, so that the comparison costs no
    // measured time.
    if (reply.to_string_view() != expectedReply)
        state.SkipWithError("the reply differs from the expected sensor bytes");
    // Sent even after a mismatch, since the serving thread returns on nothing else and the
    // caller's join would otherwise wait forever.
    client.send(zmq::buffer(kReset));
    (void)client.recv(reply);
    state.SetItemsProcessed(state.iterations());
}

std::string expectedSensorBytes() {
    std::vector<double> angles;
    for (int joint = 0; joint < kJoints; ++joint)
        angles.push_back(0.1 * joint);
    return sensorReply(angles)->serializeToBytes();
}

void ZimoServerRoundTrip(benchmark::State& state) {
    Endpoint endpoint;
    zimo::Server server;
    server.bind(endpoint.address());
    // The server is bound before the thread starts and terminated after the join, so the two
    // threads never use it at the same time.
    std::thread serving([&] { zimoServe(server); });
    controllerLoop(state, endpoint.address(), expectedSensorBytes());
    serving.join();
    server.terminate();
}

void BareReqRepRoundTrip(benchmark::State& state) {
    Endpoint endpoint;
    const std::string reply = expectedSensorBytes();
    zmq::context_t context;
    zmq::socket_t socket(context, zmq::socket_type::rep);
    socket.bind(endpoint.address());
    std::thread serving([&] { bareServe(socket, reply); });
    controllerLoop(state, endpoint.address(), reply);
    // Joining first ensures that bareServe has left the socket before this thread closes it.
    serving.join();
    socket.close();
}

// The server side's own work without transport: decode, read, build, encode.
void ZimoMessageWork(benchmark::State& state) {
    const std::string control = controlBytes();
    for (auto _ : state) {
        auto request = zimo::MessageSerializer().fromBytes(control);
        auto& message = dynamic_cast<zimo::ControlMessage&>(*request);
        // DoNotOptimize keeps the compiler from dropping the serialised reply, which nothing else
        // reads.
        benchmark::DoNotOptimize(sensorReply(message.angles(kRobot))->serializeToBytes());
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(ZimoMessageWork);
// Wall time is needed because half of each round trip runs on the serving thread, which the
// benchmark thread's CPU time would leave out.
BENCHMARK(BareReqRepRoundTrip)->UseRealTime()->MinTime(2.0);
BENCHMARK(ZimoServerRoundTrip)->UseRealTime()->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
