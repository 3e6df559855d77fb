/*
 * Takes one request per preFrame call and turns it into an immediate reply or into robot input
 * signals. preFrame receives and decodes the frame, handle picks the branch by message type, and
 * the helpers in the unnamed namespace describe the robots for a handshake or translate control
 * values. The server's must_send state ties the calls together: while a reply is owed, nothing new
 * is received. Handled control messages and error messages send no reply here, so the next request
 * waits until another sender, such as ZimoOutputListener::last, has paid it. The list of robot
 * inputs is shared between control requests and dropped on a handshake or a scene change.
 */
#include "korvo.zan/remote/ZimoInputListener.h"

#include <spdlog/spdlog.h>

#include <stdexcept>
#include <vector>

#include "bundles/Physics/Physics.h"
#include "bundles/Robotics/Robotics.h"
#include "korvo.zan/remote/ErrorReply.h"
#include "korvo.zan/remote/RobotDiscovery.h"
#include "korvo.zan/signals/AcceptSignalValue.h"
#include "korvo.zan/signals/Signals.h"
#include "zimo/ControlMessage.h"
#include "zimo/HandshakeMessageBuilderImpl.h"
#include "zimo/MessageSerializer.h"
#include "zimo/ResetMessageBuilder.h"
#include "zimo/Server.h"
#include "zimo/zmqpp/zmq_internal_exception.h"

namespace KorvoZan {

namespace {

using Korvo::Physics::Signals::RealValue;
using Korvo::Robotics::Signals::RobotInput;
namespace Values = Korvo::Physics::Signals;

// As the initial sensor callback this makes the std::function non-empty, so requestSensors calls
// it, finds the reply still owed and sends the "no sensor values" error.
void do_nothing(const zan::TimeStamp&) {}

// The codes are built at the first call and shared by all later lookups. Keeping the static inside
// the function avoids any dependence on initialization order between source files.
const Korvo::Physics::Signals::InputOutputType& kinds() {
    static const Korvo::Physics::Signals::InputOutputType codes;
    return codes;
}

// The type all controls of all robots share; Multiple when they differ or
// when there are none.
zimo::ValueType commonControlType(const std::vector<RobotAndInputOutput>& robots) {
    // A separate flag is needed because Multiple is also the start value: without it the first
    // real type would already count as a mismatch. Types A, A, B return Multiple at the third; A,
    // A run through and return A.
    bool seen = false;
    zimo::ValueType common = zimo::Multiple;
    for (const auto& robot : robots) {
        for (const zimo::ValueType type : Internal::get_inputs(robot.robot_input).second) {
            if (!seen) {
                seen = true;
                common = type;
            } else if (type != common) {
                return zimo::Multiple;
            }
        }
    }
    return common;
}

// The calls to withSensor and withControlEvent name no robot, so they must stay between this
// robot's withRobot and that of the next one.
void addRobot(zimo::HandshakeMessageBuilderImpl& builder, const RobotAndInputOutput& robot) {
    const auto controls = Internal::get_inputs(robot.robot_input);
    std::vector<zimo::ValueType> jointTypes, objectTypes;
    std::vector<std::string> jointNames;
    if (robot.robot_output) {
        for (const auto& source : robot.robot_output->joint_sources()) {
            // This has no initial value and is read only after get_joint_sensor_type has returned
            // true. Type and name are then pushed together, so both lists keep the same length and
            // index i means the same joint in each; a joint source without a type is left out of
            // both.
            zimo::ValueType type;
            if (source && Internal::get_joint_sensor_type(source->type(), type)) {
                jointTypes.push_back(type);
                jointNames.push_back(source->getName());
            }
        }
        for (const auto& source : robot.robot_output->object_sources()) {
            if (source) {
                objectTypes.push_back(Internal::get_sensor_type_from(*source));
            }
        }
    }
    builder.withRobot(robot.robot_name)
        ->withControlsInOrder(controls.first)
        ->withControlTypesInOrder(controls.second)
        ->withJointSensors(jointTypes)
        ->withJointSensorsInOrder(jointNames)
        ->withObjectSensors(objectTypes);
    if (robot.robot_output) {
        for (const auto& sensor : robot.robot_output->sensors()) {
            if (!sensor) {
                continue;
            }
            std::vector<zimo::ValueType> types;
            for (const auto& output : sensor->outputs()) {
                if (output) {
                    types.push_back(Internal::get_sensor_type_from(*output));
                }
            }
            // The reference id takes precedence, and the sensor's own name is used only when that
            // id is empty.
            const std::string reference = sensor->reference_id();
            builder.withSensor(reference.empty() ? sensor->getName() : reference)->withTypesInOrder(types);
        }
    }
    if (robot.robot_input) {
        for (const auto& target : robot.robot_input->targets()) {
            if (target && target->type() == kinds().ControlEvent()) {
                builder.withControlEvent(Internal::strip_prefix_from_name(target->getName()), zimo::Activated);
            }
        }
    }
}

// A control value the engine can take; the robot's signal is dropped whole
// for one that is not.
bool usable(double value, const std::string& robot) {
    return Internal::acceptSignalValue(value, [&] { return "ControlMessage for robot " + robot; });
}

// The value of a value target of that kind, or null for a kind no control carries.
std::shared_ptr<RealValue> controlValue(long kind, double value) {
    // The codes come from calls on a run-time object, not from constants, which is why this is a
    // chain of ifs and not a switch. A kind added here becomes usable in valuesForm at once, while
    // perKindForm also needs a row in its own list.
    const auto& k = kinds();
    if (kind == k.Angle()) return Values::AngleValue::create(value);
    if (kind == k.AngularVelocity1D()) return Values::AngularVelocity1DValue::create(value);
    if (kind == k.Torque1D()) return Values::Torque1DValue::create(value);
    if (kind == k.Force1D()) return Values::Force1DValue::create(value);
    return nullptr;
}

// The robot's control events that the message holds, in target order.
std::vector<bool> controlEvents(const zimo::ControlMessage& message, const std::string& robot,
                                const std::vector<std::shared_ptr<Values::Input>>& targets) {
    std::vector<bool> events;
    for (const auto& target : targets) {
        if (target && target->type() == kinds().ControlEvent()) {
            // This is the same stripped name that addRobot announces in the handshake, so both
            // places must strip alike or the events a controller sends are not found.
            const std::string event = Internal::strip_prefix_from_name(target->getName());
            if (message.hasControlEvent(robot, event)) {
                events.push_back(message.controlEvent(robot, event));
            }
        }
    }
    return events;
}

// Values form: one value per target, in target order; a control-event
// target's value is not used.
bool valuesForm(const std::string& robot, const RobotInput& input,
                const std::vector<std::shared_ptr<Values::Input>>& targets, const std::vector<double>& values,
                std::vector<std::shared_ptr<RealValue>>& out) {
    // The count covers every target, including null ones and control events. Six angle targets and
    // one control event need seven values, and the one in the event's position is passed over
    // below.
    if (targets.size() != values.size()) {
        SPDLOG_WARN("ControlMessage contained {} values, but target {} requires {} value targets - will not "
                    "propagate signal!",
                    values.size(), input.getName(), targets.size());
        return false;
    }
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const auto& target = targets[i];
        if (!target || target->type() == kinds().ControlEvent()) {
            continue;
        }
        // The kind is tested before the number. A value for an unsupported kind is therefore only
        // logged, even if usable would refuse it, while a refused value for a supported kind
        // rejects the whole robot. What was already put in out does no harm then, because
        // queueControls discards the list.
        if (auto value = controlValue(target->type(), values[i])) {
            if (!usable(values[i], robot)) {
                return false;
            }
            out.push_back(std::move(value));
        } else {
            SPDLOG_WARN("Ignoring Zimo control {} - control type {} not supported", target->getName(),
                        target->type());
        }
    }
    return true;
}

// Per-kind form: each angle, angular velocity and torque target takes the
// next value of its own list.
bool perKindForm(const zimo::ControlMessage& message, const std::string& robot,
                 const std::vector<std::shared_ptr<Values::Input>>& targets,
                 std::vector<std::shared_ptr<RealValue>>& out) {
    // One row per kind, with taken as the read position in its values. Targets angle, torque,
    // angle with angles {0.1, 0.2} and torques {5} yield 0.1, 5, 0.2, so the order in out follows
    // the targets and not the lists.
    struct Kind {
        long code;
        std::vector<double> values;
        const char* missing;
        std::size_t taken = 0;
    };
    const auto& k = kinds();
    Kind lists[] = {{k.Angle(), message.angles(robot), "Not enough angles in control message for robot {}"},
                    {k.AngularVelocity1D(), message.angularVelocities(robot),
                     "Not enough angular velocities in control message for robot {}"},
                    {k.Torque1D(), message.torques(robot), "Not enough torques in control message for robot {}"}};
    for (const auto& target : targets) {
        for (Kind& kind : lists) {
            if (!target || target->type() != kind.code) {
                continue;
            }
            // Running out of values is not a failure. With one angle for two angle targets, the
            // first value goes into out, the second target is only logged, and the function still
            // returns true.
            if (kind.taken < kind.values.size()) {
                const double value = kind.values[kind.taken++];
                if (!usable(value, robot)) {
                    return false;
                }
                out.push_back(controlValue(kind.code, value));
            } else {
                // The format text is picked at run time from the row, so fmt::runtime is needed to
                // get past the compile-time format check. Each text must keep exactly one
                // placeholder, for the robot name.
                SPDLOG_WARN(fmt::runtime(kind.missing), robot);
            }
        }
    }
    return true;
}

}  // namespace

// The server pointer arrives by reference but is copied into the member, so the listener shares
// ownership and does not follow later changes of the caller's pointer. A null scene is accepted;
// handle then answers handshakes and controls with an error.
ZimoInputListener::ZimoInputListener(std::shared_ptr<zimo::Server>& server,
                                     const std::shared_ptr<Korvo::Core::Object>& korvo_scene, double time_step,
                                     bool autostepping_enabled)
    : server(server),
      korvo_scene(korvo_scene),
      autostepping_enabled(autostepping_enabled),
      time_step(time_step),
      sensor_request_callback(do_nothing) {}

ZimoInputListener::~ZimoInputListener() = default;

bool ZimoInputListener::preFrame(const zan::TimeStamp& time) {
    // Request and reply strictly alternate, so nothing may be received while an answer is
    // outstanding. This exit touches neither the hooks nor zimo_signal_available: stepping
    // switched on by a control message stays on until the step that answers it has run.
    if (!server || server->must_send()) {
        return false;
    }
    std::string frame;
    try {
        if (!server->receive_bytes(frame)) {
            zimo_signal_available = false;
            autostepOffCallback();
            return false;
        }
    } catch (const zmqpp::zmq_internal_exception&) {
        // This handler must come before the one for std::runtime_error, from which zmqpp's
        // exceptions derive. Otherwise a socket fault would be treated as an unreadable message.
        throw;
    } catch (const std::runtime_error& fault) {
        // A request of several frames: taken whole, and owed a reply.
        if (!server->must_send()) {
            throw;
        }
        SPDLOG_WARN("Got a message that could not be read ({}), replying with error message", fault.what());
        autostepOffCallback();
        Internal::replyWithError(*server, std::string("Sorry, but your message could not be read: ") + fault.what());
        return true;
    }
    std::unique_ptr<zimo::Message> message;
    try {
        // A frame that fails to decode has still been received and so is owed a reply. The error
        // sent below lets the next preFrame receive again.
        message = zimo::MessageSerializer().fromBytes(frame);
    } catch (const std::exception& fault) {
        SPDLOG_WARN("Got a message that could not be decoded ({}), replying with error message", fault.what());
        autostepOffCallback();
        Internal::replyWithError(*server,
                                 std::string("Sorry, but your message could not be decoded: ") + fault.what());
        return true;
    }
    // Only a control message steps a host in lock-step: a frame that takes
    // any other request steps no more than one that takes nothing, even
    // right after a control switched stepping on.
    if (message->messageType() != zimo::protobuf::ControlMessageType) {
        autostepOffCallback();
    }
    try {
        handle(*message, time);
    } catch (const zmqpp::zmq_internal_exception&) {
        throw;
    } catch (const std::exception& fault) {
        // If the reply went out before the exception, a second send would break the alternation,
        // so the fault goes to the caller instead. If it is still owed, as when resetCallback
        // throws, the client gets an error message.
        if (!server->must_send()) {
            throw;
        }
        SPDLOG_ERROR("Handling {} failed ({}), replying with error message", message->debugString(), fault.what());
        Internal::replyWithError(*server,
                                 std::string("Sorry, but your message could not be handled: ") + fault.what());
    }
    return true;
}

void ZimoInputListener::handle(zimo::Message& message, const zan::TimeStamp& time) {
    const auto type = message.messageType();
    // Only these two requests read korvo_scene; reset, error and sensor requests are handled
    // without one.
    const bool needsScene = type == zimo::protobuf::HandshakeInitMessageType || type == zimo::protobuf::ControlMessageType;
    if (needsScene && !korvo_scene) {
        SPDLOG_ERROR("No scene is loaded - replying with error message to {}", message.debugString());
        Internal::replyWithError(*server, "Sorry, but no scene is loaded on this server");
        return;
    }
    switch (type) {
    case zimo::protobuf::HandshakeInitMessageType:
        replyWithHandshake();
        break;
    case zimo::protobuf::ControlMessageType:
        // A message whose class does not match its type makes this cast throw std::bad_cast, which
        // preFrame turns into an error reply.
        queueControls(dynamic_cast<zimo::ControlMessage&>(message));
        break;
    case zimo::protobuf::ResetMessageType:
        SPDLOG_INFO("Got reset message - reloading scene");
        // The hook runs before the reply, so the client hears of the reset only after the hook has
        // returned without throwing.
        resetCallback();
        server->send(*zimo::ResetMessageBuilder::builder()->build());
        break;
    case zimo::protobuf::ErrorMessageType:
        SPDLOG_ERROR("Got error message - terminating application");
        stopApplicationCallback();
        break;
    case zimo::protobuf::SensorRequestMessageType:
        requestSensors(time);
        break;
    default:
        replyUnsupported(message);
    }
}

const std::vector<RobotAndInput>& ZimoInputListener::robotInputs() {
    // The optional tells "not searched yet" from "searched and none found": an empty list is kept
    // too and not looked for again. The returned reference is valid only until robot_inputs is
    // reset.
    if (!robot_inputs) {
        robot_inputs = createRobotInputList(korvo_scene);
    }
    return *robot_inputs;
}

void ZimoInputListener::replyWithHandshake() {
    // A handshake starts a session afresh: the robots are found again.
    robot_inputs.reset();
    // This list holds outputs as well and is used for this reply only. It does not refill
    // robot_inputs, so the first control request afterwards makes its own search.
    const auto robots = createRobotInputOutputList(korvo_scene);
    auto builder = zimo::HandshakeMessageBuilderImpl::builder();
    zimo::HandshakeMessage::SimulationSettings settings;
    settings.timeStep = time_step;
    builder->withControlType(commonControlType(robots));
    builder->withSimulationSettings(settings);
    for (const auto& robot : robots) {
        addRobot(*builder, robot);
    }
    server->send(*builder->build());
}

void ZimoInputListener::queueControls(zimo::ControlMessage& message) {
    // The arguments of a log call are evaluated even when the level is off. The test avoids
    // building the debug string for each control message.
    if (spdlog::should_log(spdlog::level::debug)) {
        SPDLOG_DEBUG("Got control message {}", message.debugString());
    }
    // Signal and stepping are switched on before any robot is looked at. Even a message that
    // matches no robot needs the step, because its reply is sent at the end of one.
    zimo_signal_available = true;
    if (autostepping_enabled) {
        autostepOnCallback();
    }
    for (const auto& [robot, input] : robotInputs()) {
        if (!message.has_object(robot)) {
            SPDLOG_WARN("Robot name {} not found in control message, skipping this robot", robot);
            continue;
        }
        const auto targets = input->targets();
        const auto generic = message.values(robot);
        std::vector<std::shared_ptr<RealValue>> values;
        // A non-empty generic list wins, and the per-kind lists of that robot are then not read.
        const bool formed = generic.empty() ? perKindForm(message, robot, targets, values)
                                            : valuesForm(robot, *input, targets, generic, values);
        // Only this robot loses its signal; the others in the same message are still served.
        if (!formed) {
            continue;
        }
        const std::vector<bool> events = controlEvents(message, robot, targets);
        Signals::sendInputSignal(Korvo::Robotics::Signals::RobotInputSignal::fromValues(values, events, input));
    }
}

void ZimoInputListener::requestSensors(const zan::TimeStamp& time) {
    // True only if an empty function was passed to setSensorRequestCallback, since the constructor
    // installs do_nothing.
    if (!sensor_request_callback) {
        SPDLOG_ERROR("No sensor request callback - replying with error message");
        Internal::replyWithError(*server, "Sorry, but this server cannot answer sensor requests");
        return;
    }
    sensor_request_callback(time);
    // The callback is expected to send. If it did not, the error pays the owed reply, so the
    // client does not wait forever and preFrame can receive again.
    if (server->must_send()) {
        SPDLOG_ERROR("The sensor request was not answered - replying with error message");
        Internal::replyWithError(*server, "Sorry, but this server has no sensor values to send");
    }
}

void ZimoInputListener::replyUnsupported(const zimo::Message& message) {
    SPDLOG_WARN("Got not implemented message {}, replying with error message", message.debugString());
    Internal::replyWithError(*server, "Sorry, but answering your message is not implemented on this server yet");
}

void ZimoInputListener::setSensorRequestCallback(std::function<void(const zan::TimeStamp&)> callback) {
    sensor_request_callback = std::move(callback);
}

void ZimoInputListener::updateScene(const std::shared_ptr<Korvo::Core::Object>& scene) {
    korvo_scene = scene;
    // The cached inputs belong to the previous scene; kept, they would receive the controls meant
    // for the new one.
    robot_inputs.reset();
}

void ZimoInputListener::autostepOffCallback() {}
void ZimoInputListener::autostepOnCallback() {}
void ZimoInputListener::stopApplicationCallback() {}
void ZimoInputListener::resetCallback() {}

}  // namespace KorvoZan
