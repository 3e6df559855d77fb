// A remote session's round trip, one control request and its sensor reply
// per simulation step of the six-joint robot arm (examples/models/
// robot_arm.korvo), through the adapter, the remote-control listeners and
// both signal listeners, against a bare cppzmq REQ/REP loop that sends
// frames of the same sizes and does the same stepping, in one run: the same
// arm with both signal listeners, its joints driven at the speeds of the
// control request (set once, as the motors keep them), so that the ratio is
// the remote layer's own (target: the session's rate at or above 0.9 of the
// bare loop's); and, as a second reference, the arm without listeners,
// standing still.

#include "BenchController.h"
#include "IpcEndpoint.h"

#include "BenchRounds.h"

#include <benchmark/benchmark.h>

#include <zmq.hpp>

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "korvo.zan/KorvoZanApi.h"
#include "bundles/Physics/Physics.h"
#include "bundles/Robotics/Robotics.h"
#include "korvo.zan/remote/RobotDiscovery.h"
#include "korvo.zan/remote/ZimoAdapter.h"
#include "korvo.zan/signals/InputSignalListener.h"
#include "korvo.zan/signals/OutputSignalListener.h"
#include "korvo.zan/signals/Signals.h"
#include "zanSDK/Simulation.h"
#include "zimo/Messaging.pb.h"

namespace {

const int ROUND_TRIPS = 1000;
const std::string model = std::string(KORVO_SOURCE_DIR) + "/examples/models/robot_arm.korvo";
const std::string bundles = std::string(KORVO_SOURCE_DIR) + "/bundles";

const double JOINT_SPEED_STEP = 0.05;

// The control request: a speed for each of the six joints and the gripper switch.
std::string controlFrame() {
    zimo::protobuf::ControlMessage message;
    message.set_messagetype(zimo::protobuf::ControlMessageType);
    auto& arm = (*message.mutable_objects())["arm"];
    for (int joint = 0; joint < 6; ++joint) {
        arm.add_angularvelocities(JOINT_SPEED_STEP * (joint + 1));
    }
    (*arm.mutable_controlevents())["suction"] = false;
    return message.SerializeAsString();
}


// The arm loaded into a simulation of its own.
struct Arm {
    explicit Arm(bool withListeners) {
        result = std::make_unique<KorvoZan::Result>(KorvoZan::load_korvo_file(simulation.get(), model, bundles));
        if (!result->errors().empty()) {
            throw std::runtime_error("the robot arm does not load");
        }
        simulation->add(result->assembly());
        if (withListeners) {
            simulation->add(new KorvoZan::InputSignalListener(result->assembly()),
                            KorvoZan::InputSignalListener::RECOMMENDED_PRIO);
            outputs = new KorvoZan::OutputSignalListener(result->assembly(), result->korvo_object());
            simulation->add(outputs.get(), KorvoZan::OutputSignalListener::RECOMMENDED_PRIO);
        }
    }
    // Sets the joint speeds and the gripper of the control request through
    // the arm's robot input, as the session does, so that both loops step
    // the same motion; the input signal listener applies them in the next
    // step, and the motors keep them.
    void driveAsTheControlDoes() {
        const auto robots = KorvoZan::createRobotInputList(result->korvo_object());
        if (robots.size() != 1) {
            throw std::runtime_error("the robot arm has no robot input");
        }
        std::vector<std::shared_ptr<Korvo::Physics::Signals::RealValue>> speeds;
        for (int joint = 0; joint < 6; ++joint) {
            speeds.push_back(Korvo::Physics::Signals::AngularVelocity1DValue::create(JOINT_SPEED_STEP * (joint + 1)));
        }
        KorvoZan::Signals::sendInputSignal(
            Korvo::Robotics::Signals::RobotInputSignal::fromValues(speeds, {false}, robots.front().robot_input));
    }
    ~Arm() {
        KorvoZan::Signals::popInputSignals();
        KorvoZan::Signals::clearOutputSignals();
    }
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    std::unique_ptr<KorvoZan::Result> result;
    KorvoZan::OutputSignalListenerRef outputs;
};


double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The round trips of a session; apart, so that a profile can select them.
using KorvoBench::BenchController;

__attribute__((noinline)) void sessionLoop(KorvoZan::ZimoAdapter& adapter, BenchController& controller, Arm& arm,
                                           const std::string& control, std::string& reply) {
    for (int i = 0; i < ROUND_TRIPS; ++i) {
        controller.request(control);
        while (!adapter.manualPreFrame(arm.simulation->getTimeStamp())) {
        }
        arm.simulation->stepForward();
        reply = controller.reply();
    }
}

// The same round trips on a bare reply socket that answers with `reply`.
__attribute__((noinline)) void bareLoop(zmq::socket_t& server, BenchController& controller, Arm& arm,
                                        const std::string& control, const std::string& reply) {
    zmq::message_t request;
    for (int i = 0; i < ROUND_TRIPS; ++i) {
        controller.request(control);
        (void)server.recv(request);
        arm.simulation->stepForward();
        server.send(zmq::buffer(reply), zmq::send_flags::none);
        (void)controller.reply();
    }
}

// Seconds for the round trips of a session; `reply` keeps the last reply.
double sessionRoundTrips(std::string& reply) {
    KorvoBench::IpcEndpoint endpoint;
    Arm arm(true);
    KorvoZan::ZimoAdapter adapter;
    adapter.add_listeners(arm.simulation.get(), endpoint.address(), arm.result->korvo_object(), arm.outputs.get(),
                          arm.simulation->getTimeStep(), false);
    BenchController controller(endpoint.address());
    const std::string control = controlFrame();
    const double start = wallSeconds();
    sessionLoop(adapter, controller, arm, control, reply);
    return wallSeconds() - start;
}

// Seconds for the round trips on a bare reply socket that steps the arm,
// with or without the signal listeners, and answers with `reply`.
double bareRoundTrips(const std::string& reply, bool withListeners) {
    KorvoBench::IpcEndpoint endpoint;
    Arm arm(withListeners);
    if (withListeners) {
        arm.driveAsTheControlDoes();
    }
    zmq::context_t context;
    zmq::socket_t server(context, zmq::socket_type::rep);
    server.set(zmq::sockopt::linger, 0);
    server.bind(endpoint.address());
    BenchController controller(endpoint.address());
    const std::string control = controlFrame();
    const double start = wallSeconds();
    bareLoop(server, controller, arm, control, reply);
    return wallSeconds() - start;
}

// Runs the session and the two bare loops in turn, five times each
// (benchRounds), and keeps the fastest run of each, the least disturbed. The reported time is
// the session's; the counters give all three and the session's rate over
// each bare loop's.
void BM_ZimoSessionRoundTrip(benchmark::State& state) {
    for (auto _ : state) {
        std::string reply;
        const auto best = KorvoBench::fastestOfEach({[&reply] { return sessionRoundTrips(reply); },
                                                     [&reply] { return bareRoundTrips(reply, true); },
                                                     [&reply] { return bareRoundTrips(reply, false); }});
        const double bestSession = best[0];
        const double bestBare = best[1];
        const double bestEngine = best[2];
        zimo::protobuf::SensorMessage sensors;
        if (!sensors.ParseFromString(reply) || sensors.objects().at("arm").anglesensors_size() != 6) {
            state.SkipWithError("the session did not answer with the arm's sensors");
        }
        state.SetIterationTime(bestSession);
        state.counters["session_us"] = bestSession / ROUND_TRIPS * 1e6;
        state.counters["bare_us"] = bestBare / ROUND_TRIPS * 1e6;
        state.counters["bare_without_listeners_us"] = bestEngine / ROUND_TRIPS * 1e6;
        state.counters["session_rate_over_bare"] = bestBare / bestSession;
        state.counters["session_rate_over_bare_without_listeners"] = bestEngine / bestSession;
        state.counters["reply_bytes"] = double(reply.size());
    }
}

BENCHMARK(BM_ZimoSessionRoundTrip)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
