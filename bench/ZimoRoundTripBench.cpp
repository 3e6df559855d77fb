// Round trip of a control request and its sensor reply for one robot with six
// joints: through zimo::Server (decode, read, build, encode) against a bare
// REQ/REP loop that answers with the same bytes.

#include "zimo/ControlMessage.h"
#include "zimo/MessageSerializer.h"
#include "zimo/SensorMessageBuilderImpl.h"
#include "zimo/Server.h"

#include "BenchController.h"
#include "IpcEndpoint.h"

#include <benchmark/benchmark.h>
#include <zmq.hpp>

namespace {

constexpr int kJoints = 6;
const std::string kRobot = "robot";

std::string controlBytes() {
    zimo::protobuf::ControlMessage message;
    message.set_messagetype(zimo::protobuf::ControlMessageType);
    auto& robot = (*message.mutable_objects())[kRobot];
    for (int joint = 0; joint < kJoints; ++joint)
        robot.add_angles(0.1 * joint);
    return message.SerializeAsString();
}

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



std::string expectedSensorBytes() {
    std::vector<double> angles;
    for (int joint = 0; joint < kJoints; ++joint)
        angles.push_back(0.1 * joint);
    return sensorReply(angles)->serializeToBytes();
}

void ZimoServerRoundTrip(benchmark::State& state) {
    KorvoBench::IpcEndpoint endpoint;
    zimo::Server server;
    server.bind(endpoint.address());
    KorvoBench::BenchController controller(endpoint.address());
    const std::string control = controlBytes();
    std::string reply;
    for (auto _ : state) {
        controller.request(control);
        auto request = server.blocking_receive();
        auto& message = dynamic_cast<zimo::ControlMessage&>(*request);
        server.send(*sensorReply(message.angles(kRobot)));
        reply = controller.reply();
    }
    if (reply != expectedSensorBytes())
        state.SkipWithError("the reply differs from the expected sensor bytes");
    state.SetItemsProcessed(state.iterations());
}

void BareReqRepRoundTrip(benchmark::State& state) {
    KorvoBench::IpcEndpoint endpoint;
    zmq::context_t context;
    zmq::socket_t server(context, zmq::socket_type::rep);
    server.set(zmq::sockopt::linger, 0);
    server.bind(endpoint.address());
    KorvoBench::BenchController controller(endpoint.address());
    const std::string control = controlBytes();
    const std::string sensor = expectedSensorBytes();
    zmq::message_t request;
    std::string reply;
    for (auto _ : state) {
        controller.request(control);
        (void)server.recv(request);
        server.send(zmq::buffer(sensor));
        reply = controller.reply();
    }
    if (reply != sensor)
        state.SkipWithError("the reply differs from the expected sensor bytes");
    state.SetItemsProcessed(state.iterations());
}

// The server side's own work without transport: decode, read, build, encode.
void ZimoMessageWork(benchmark::State& state) {
    const std::string control = controlBytes();
    for (auto _ : state) {
        auto request = zimo::MessageSerializer().fromBytes(control);
        auto& message = dynamic_cast<zimo::ControlMessage&>(*request);
        benchmark::DoNotOptimize(sensorReply(message.angles(kRobot))->serializeToBytes());
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(ZimoMessageWork);
BENCHMARK(BareReqRepRoundTrip)->UseRealTime()->MinTime(2.0);
BENCHMARK(ZimoServerRoundTrip)->UseRealTime()->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
