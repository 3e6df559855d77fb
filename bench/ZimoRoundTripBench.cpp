// Round trip of a control request and its sensor reply for one robot with six
// joints: through zimo::Server (decode, read, build, encode) against a bare
// REQ/REP loop that answers with the same bytes. And, on one core, the
// example server's loop (examples/LockStepServer.h, the robot arm stepped
// once a request) in a thread of its own against a bare REQ/REP thread that
// answers at once with bytes of the same size: the median round trip of each
// and their ratio (target: at most 2).

#include "zimo/ControlMessage.h"
#include "zimo/MessageSerializer.h"
#include "zimo/SensorMessageBuilderImpl.h"
#include "zimo/Server.h"

#include "BenchController.h"
#include "BenchRounds.h"
#include "IpcEndpoint.h"
#include "LockStepServer.h"

#include <benchmark/benchmark.h>
#include <sched.h>
#include <zmq.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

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

// The calling thread, and every thread made while this lives (ZeroMQ's own
// among them), runs on one core: the one the thread runs on now, which the
// scheduler chose as the least busy.
class OneCore {
public:
    OneCore() {
        sched_getaffinity(0, sizeof before_, &before_);
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(sched_getcpu(), &one);
        sched_setaffinity(0, sizeof one, &one);
    }
    ~OneCore() { sched_setaffinity(0, sizeof before_, &before_); }
    OneCore(const OneCore&) = delete;
    OneCore& operator=(const OneCore&) = delete;

private:
    cpu_set_t before_;
};

constexpr int kOneCoreRoundTrips = 2000;

// The median of `trips` round trips of the controller, in seconds; `reply`
// keeps the last reply.
double medianRoundTrip(KorvoBench::BenchController& controller, const std::string& request, std::string& reply) {
    std::vector<double> seconds;
    for (int trip = 0; trip < kOneCoreRoundTrips; ++trip) {
        const auto start = std::chrono::steady_clock::now();
        controller.request(request);
        reply = controller.reply();
        seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::nth_element(seconds.begin(), seconds.begin() + seconds.size() / 2, seconds.end());
    return seconds[seconds.size() / 2];
}

// The robot arm's joint speeds, as a controller drives them.
std::string armControl() {
    zimo::protobuf::ControlMessage message;
    message.set_messagetype(zimo::protobuf::ControlMessageType);
    auto& arm = (*message.mutable_objects())["arm"];
    for (int joint = 0; joint < kJoints; ++joint)
        arm.add_angularvelocities(0.05 * (joint + 1));
    (*arm.mutable_controlevents())["suction"] = false;
    return message.SerializeAsString();
}

double exampleServerOnOneCore(std::string& reply) {
    OneCore pinned;
    KorvoBench::IpcEndpoint endpoint;
    KorvoExamples::LockStepServer server(std::string(KORVO_SOURCE_DIR) + "/examples/models/robot_arm.korvo",
                                         std::string(KORVO_SOURCE_DIR) + "/bundles", endpoint.address());
    std::atomic<bool> running{true};
    std::thread serving([&] { server.serve(running); });
    double median = 0;
    {
        KorvoBench::BenchController controller(endpoint.address());
        median = medianRoundTrip(controller, armControl(), reply);
    }
    running = false;
    serving.join();
    return median;
}

double bareEchoOnOneCore(const std::string& answer) {
    OneCore pinned;
    KorvoBench::IpcEndpoint endpoint;
    zmq::context_t context;
    zmq::socket_t echo(context, zmq::socket_type::rep);
    echo.set(zmq::sockopt::linger, 0);
    echo.bind(endpoint.address());
    std::thread serving([&] {
        zmq::message_t request;
        for (int trip = 0; trip < kOneCoreRoundTrips; ++trip) {
            (void)echo.recv(request);
            echo.send(zmq::buffer(answer));
        }
    });
    KorvoBench::BenchController controller(endpoint.address());
    std::string reply;
    const double median = medianRoundTrip(controller, armControl(), reply);
    serving.join();
    return median;
}

// Both in turn, benchRounds() times; the middle of each one's medians.
void OneCoreExampleServerAgainstBareEcho(benchmark::State& state) {
    for (auto _ : state) {
        std::string reply;
        const auto rounds = KorvoBench::runRounds(
            {[&reply] { return exampleServerOnOneCore(reply); }, [&reply] { return bareEchoOnOneCore(reply); }},
            KorvoBench::benchRounds());
        std::vector<double> middles;
        for (auto runs : rounds) {
            std::nth_element(runs.begin(), runs.begin() + runs.size() / 2, runs.end());
            middles.push_back(runs[runs.size() / 2]);
        }
        zimo::protobuf::SensorMessage sensors;
        if (!sensors.ParseFromString(reply) || sensors.objects().at("arm").anglesensors_size() != kJoints)
            state.SkipWithError("the example server did not answer with the arm's sensors");
        state.SetIterationTime(middles[0]);
        state.counters["example_median_us"] = middles[0] * 1e6;
        state.counters["bare_echo_median_us"] = middles[1] * 1e6;
        state.counters["example_over_bare_echo"] = middles[0] / middles[1];
        state.counters["reply_bytes"] = double(reply.size());
    }
}

BENCHMARK(ZimoMessageWork);
BENCHMARK(BareReqRepRoundTrip)->UseRealTime()->MinTime(2.0);
BENCHMARK(ZimoServerRoundTrip)->UseRealTime()->MinTime(2.0);
BENCHMARK(OneCoreExampleServerAgainstBareEcho)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
