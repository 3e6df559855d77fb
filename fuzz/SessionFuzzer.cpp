// Sends arbitrary bytes as one request frame to a live remote session: a
// small robot model loaded with both signal listeners, served by an adapter
// on a local endpoint, and a controller's request socket in the same
// process. Every frame must get exactly one reply (an error message for one
// that does not decode), a control request at the end of the step that
// follows it, except the controller's own error message, which is never
// answered and ends the session (a new one is opened for the next frame).
//
// A fault is a crash, a sanitizer report, a leak, an exception that leaves
// the session, or a frame left without its reply.

#include "QuietLogs.h"
#include "korvo.zan/KorvoZanApi.h"
#include "korvo.zan/remote/ZimoAdapter.h"
#include "korvo.zan/signals/InputSignalListener.h"
#include "korvo.zan/signals/OutputSignalListener.h"
#include "korvo.zan/signals/Signals.h"
#include "zanSDK/Simulation.h"
#include "zimo/MessageSerializer.h"

#include <zmq.hpp>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>

namespace {

// A robot with a control of every kind the session carries, a gripper
// switch, joint outputs, a sensor and a robot output. Its efforts are
// bounded, so that no control value drives it beyond what a simulation
// can integrate.
const char* kModel =
    "Test is Robotics.Robots.Robot:\n"
    "    disc is Physics3D.Bodies.RigidBody:\n"
    "        axle is Physics3D.Charges.MateConnector\n"
    "    hinge is Physics3D.Interactions.Hinge:\n"
    "        charges: [disc.axle]\n"
    "    motor is Physics3D.Interactions.RotationalVelocityMotor:\n"
    "        charges: [disc.axle]\n"
    "        min_effort: -10\n"
    "        max_effort: 10\n"
    "    speed is Physics3D.Signals.RotationalVelocityMotorVelocityInput:\n"
    "        motor: motor\n"
    "    spring is Physics3D.Interactions.TorsionSpring:\n"
    "        charges: [disc.axle]\n"
    "        min_effort: -10\n"
    "        max_effort: 10\n"
    "    rest is Physics3D.Signals.TorsionSpringAngleInput:\n"
    "        spring: spring\n"
    "    torque is Physics3D.Interactions.TorqueMotor:\n"
    "        charges: [disc.axle]\n"
    "        min_effort: -10\n"
    "        max_effort: 10\n"
    "    push is Physics3D.Signals.TorqueMotorTorqueInput:\n"
    "        motor: torque\n"
    "    cup is Robotics.EndEffectors.SuctionCup:\n"
    "        body: disc\n"
    "        gripper_connector.redirected_parent: disc\n"
    "    gripper is Robotics.EndEffectors.VacuumGripper:\n"
    "        suction_cups: [cup]\n"
    "    suction is Robotics.Signals.VacuumGripperStateInput:\n"
    "        vacuum_gripper: gripper\n"
    "    command is Robotics.Signals.RobotInput:\n"
    "        targets: [speed, suction, rest, push]\n"
    "    angle is Physics3D.Signals.HingeAngleOutput:\n"
    "        hinge: hinge\n"
    "    rate is Physics3D.Signals.HingeAngularVelocityOutput:\n"
    "        hinge: hinge\n"
    "    tip is Physics3D.Signals.MateConnector.PositionOutput:\n"
    "        source: disc.axle\n"
    "    probe is Robotics.Signals.Sensor:\n"
    "        outputs: [tip, angle]\n"
    "    state is Robotics.Signals.RobotOutput:\n"
    "        joint_sources: [angle, rate]\n"
    "        object_sources: [tip]\n"
    "        sensors: [probe]\n";

// The fuzzer's own timers interrupt blocking calls with a signal; a call so
// interrupted is made again, as it did nothing.
template <typename Call>
auto resumed(Call call) {
    for (;;) {
        try {
            return call();
        } catch (const zmq::error_t& error) {
            if (error.num() != EINTR) throw;
        }
    }
}

// One session: the model in a simulation of its own, the adapter bound to a
// fresh endpoint, and the controller's socket on it.
struct Session {
    Session() {
        // An abstract socket name of this process: it leaves no file behind,
        // however the run ends.
        static int count = 0;
        endpoint = "ipc://@korvo-session-fuzz-" + std::to_string(::getpid()) + "-" + std::to_string(count++);
        result = std::make_unique<KorvoZan::Result>(
            KorvoZan::load_korvo_string(simulation.get(), kModel, KORVO_FUZZ_BUNDLE_PATH));
        if (!result->errors().empty()) {
            std::fprintf(stderr, "the session's model does not load\n");
            std::abort();
        }
        simulation->add(result->assembly());
        simulation->add(new KorvoZan::InputSignalListener(result->assembly()),
                        KorvoZan::InputSignalListener::RECOMMENDED_PRIO);
        outputs = new KorvoZan::OutputSignalListener(result->assembly(), result->korvo_object());
        simulation->add(outputs.get(), KorvoZan::OutputSignalListener::RECOMMENDED_PRIO);
        adapter.add_listeners(simulation.get(), endpoint, result->korvo_object(), outputs.get(),
                              simulation->getTimeStep(), false);
        controller.set(zmq::sockopt::linger, 0);
        controller.connect(endpoint);
    }
    ~Session() {
        KorvoZan::Signals::popInputSignals();
        KorvoZan::Signals::clearOutputSignals();
    }

    // Lets the host take the frame; false when it does not arrive in time.
    bool serve() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < deadline) {
            if (adapter.manualPreFrame(simulation->getTimeStamp())) return true;
        }
        return false;
    }

    // A poll that a signal interrupts (the fuzzer's own timers) is resumed
    // with the time that is left.
    bool replyWithin(std::chrono::milliseconds wait, std::string& reply) {
        zmq::pollitem_t item{static_cast<void*>(controller), 0, ZMQ_POLLIN, 0};
        const auto deadline = std::chrono::steady_clock::now() + wait;
        const auto left = [&deadline] {
            return std::max(std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                  std::chrono::steady_clock::now()),
                            std::chrono::milliseconds(0));
        };
        if (resumed([&] { return zmq::poll(&item, 1, left()); }) == 0) return false;
        zmq::message_t frame;
        (void)resumed([&] { return controller.recv(frame); });
        reply = frame.to_string();
        return true;
    }

    std::string endpoint;
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    std::unique_ptr<KorvoZan::Result> result;
    KorvoZan::OutputSignalListenerRef outputs;
    KorvoZan::ZimoAdapter adapter;
    zmq::context_t context;
    zmq::socket_t controller{context, zmq::socket_type::req};
    int steps = 0;
};

std::unique_ptr<Session> session;

// A session still open at exit is closed before the signal queues, which
// it empties, are destroyed.
void openSession() {
    static const bool closedAtExit = [] { return std::atexit([] { session.reset(); }) == 0; }();
    (void)closedAtExit;
    session = std::make_unique<Session>();
}

[[noreturn]] void fault(const char* what, const std::string& frame) {
    std::fprintf(stderr, "%s (a frame of %zu bytes)\n", what, frame.size());
    std::abort();
}

// The kind the frame decodes as, or -1 when it does not decode.
int decodedKind(const std::string& frame) {
    try {
        return zimo::MessageSerializer().fromBytes(frame)->messageType();
    } catch (const std::runtime_error&) {
        return -1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string frame(reinterpret_cast<const char*>(data), size);
    // A session that has drifted far is started afresh, so that a run's
    // inputs do not depend on all that came before.
    if (!session || session->steps > 2000) openSession();
    const int kind = decodedKind(frame);
    (void)resumed([&] { return session->controller.send(zmq::buffer(frame), zmq::send_flags::none); });
    if (!session->serve()) fault("the session did not take the frame", frame);
    if (kind == zimo::protobuf::ControlMessageType) {
        session->simulation->stepForward();
        ++session->steps;
    }
    std::string reply;
    if (kind == zimo::protobuf::ErrorMessageType) {
        if (session->replyWithin(std::chrono::milliseconds(0), reply)) fault("an error message was answered", frame);
        session.reset();
        return 0;
    }
    if (!session->replyWithin(std::chrono::seconds(5), reply)) fault("the frame got no reply", frame);
    if (kind < 0 && decodedKind(reply) != zimo::protobuf::ErrorMessageType)
        fault("a frame that does not decode got no error message", frame);
    return 0;
}
