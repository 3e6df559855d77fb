/*
 * Carries queued input signals over to engine objects in the pre-collide event. The constructor
 * indexes controllers by name and looks up the power line; from then on preCollide empties the
 * queue, lets robot signals add what they stand for, and hands each signal to applyReal or
 * applyBool. The two classOf functions settle by dynamic_cast, once per class, what the appliers
 * later rely on for their unchecked static casts. The appliers reach the engine through the
 * controller index, the power line's units, or a search of the assembly by name.
 */
#include "korvo.zan/signals/InputSignalListener.h"

#include <spdlog/spdlog.h>

#include "bundles/DriveTrain/DriveTrain.h"
#include "bundles/Physics/Physics.h"
#include "bundles/Physics1D/Physics1D.h"
#include "bundles/Physics3D/Physics3D.h"
#include "bundles/Robotics/Robotics.h"
#include "korvo.zan/AssemblyTree.h"
#include "korvo.zan/signals/AcceptSignalValue.h"
#include "korvo.zan/signals/Signals.h"
#include "zan/Constraint.h"
#include "zan/LockController.h"
#include "zan/TargetSpeedController.h"
#include "zanDriveTrain/CombustionEngine.h"
#include "zanDriveTrain/VelocityConstraint.h"
#include "zanModel/SuctionGripper.h"
#include "zanPowerLine/RotationalUnit.h"

namespace KorvoZan {

namespace {

namespace Physics3DSignals = Korvo::Physics3D::Signals;
namespace DriveTrainSignals = Korvo::DriveTrain::Signals;
using Korvo::Physics::Signals::InputSignal;

// The effort to apply: `value` within the motor's effort bounds, the lower
// bound applied last so that it wins when the two cross.
double clampToEfforts(double value, const Korvo::Physics::Interactions::Interaction1DOF& motor) {
    double effort = value;
    // With bounds -5 and 5 a value of 8 becomes 5. With crossed bounds, a lower one of 3 and an
    // upper one of 1, a value of 2 first drops to 1 and then rises to 3.
    if (effort > motor.max_effort()) {
        effort = motor.max_effort();
    }
    if (motor.min_effort() > effort) {
        effort = motor.min_effort();
    }
    return effort;
}

// "Input signal <name> for <target>", the signal named by its class when
// it has no name of its own.
std::string describe(const InputSignal& signal, const Korvo::Physics::Signals::Input& target) {
    const std::string name = signal.getName();
    return "Input signal " + (name.empty() ? signal.getTypeList().back() : name) + " for " + target.getName();
}

template <typename T>
bool is(const Korvo::Core::Object& object) {
    return dynamic_cast<const T*>(&object) != nullptr;
}

}  // namespace

// The lambda runs only when the memo meets a class for the first time. A new row here needs its
// own Action and a case in applyReal whose static cast names the same class, since that cast is
// not checked again.
const InputSignalListener::TargetClass& InputSignalListener::classOf(const Korvo::Physics::Signals::Input& target) {
    return target_classes.of(target, [](const Korvo::Physics::Signals::Input& input) {
        // The rows' classes share no subclasses: at most one row matches.
        TargetClass kind;
        if (is<Physics3DSignals::LinearVelocityMotorVelocityInput>(input)) {
            kind.real = Action::LinearVelocity;
        } else if (is<Physics3DSignals::RotationalVelocityMotorVelocityInput>(input)) {
            kind.real = Action::RotationalVelocity;
        } else if (is<Physics3DSignals::TorqueMotorTorqueInput>(input)) {
            kind.real = Action::TorqueMotor;
        } else if (is<Physics3DSignals::ForceMotorForceInput>(input)) {
            kind.real = Action::ForceMotor;
        } else if (is<Physics3DSignals::TorsionSpringAngleInput>(input)) {
            kind.real = Action::TorsionSpring;
        } else if (is<Physics3DSignals::LinearSpringPositionInput>(input)) {
            kind.real = Action::LinearSpring;
        } else if (is<DriveTrainSignals::CombustionEngineThrottleInput>(input)) {
            kind.real = Action::Throttle;
        } else if (is<DriveTrainSignals::TorqueMotorInput>(input)) {
            kind.real = Action::TorqueLoad;
        } else if (is<Korvo::Physics1D::Signals::RotationalVelocityMotor1DVelocityInput>(input)) {
            kind.real = Action::Velocity1D;
        }
        // These flags are tested outside the chain above, so they are set whether or not a real
        // action was found. Without a match real stays None, and applyReal then ignores the
        // target.
        kind.vacuum_gripper = is<Korvo::Robotics::Signals::VacuumGripperStateInput>(input);
        kind.robot = is<Korvo::Robotics::Signals::RobotInput>(input);
        return kind;
    });
}

const InputSignalListener::SignalClass& InputSignalListener::classOf(const InputSignal& signal) {
    return signal_classes.of(signal, [](const InputSignal& s) {
        SignalClass kind;
        kind.real = is<Korvo::Physics::Signals::RealInputSignal>(s);
        // A signal that is of both classes counts as real, so it is applied once, through
        // applyReal.
        kind.flag = !kind.real && is<Korvo::Physics::Signals::BoolInputSignal>(s);
        return kind;
    });
}

// Appends the signals that robot input signals stand for, so that they are
// applied after every directly queued signal, and are not expanded again.
void InputSignalListener::appendRobotExpansions(InputSignalQueue& signals) {
    // The length is fixed before the loop because the list grows inside it: with three signals
    // queued and the second producing two, the new ones land at indexes 3 and 4 and the loop still
    // stops at 3.
    const std::size_t queued = signals.size();
    for (std::size_t i = 0; i < queued; ++i) {
        const auto target = signals[i] ? signals[i]->target() : nullptr;
        if (target && classOf(*target).robot) {
            const auto* robotInput = static_cast<const Korvo::Robotics::Signals::RobotInput*>(target.get());
            const auto produced = robotInput->process(signals[i]);
            // The robot signal itself stays in the list. Inserting may move the list's storage,
            // which is why the loop goes by index and not by iterator.
            signals.insert(signals.end(), produced.begin(), produced.end());
        }
    }
}

InputSignalListener::InputSignalListener(zanSDK::Assembly* assembly)
    : zanSDK::StepEventListener(PRE_COLLIDE), assembly(assembly) {
    // Null when the assembly has no power line of that name or it is of another class. unitOf,
    // applyTorqueLoad and applyTargetVelocity test for this, and signals that need the power line
    // then do nothing.
    power_line = dynamic_cast<zanPowerLine::PowerLine*>(assembly->getAssembly("KorvoPowerLine", true));
    setName("InputSignalListener");
    findAllSecondaryConstraints(*assembly);
}

InputSignalListener::~InputSignalListener() = default;

void InputSignalListener::findAllSecondaryConstraints(const zanSDK::Assembly& root) {
    for (const zanSDK::Assembly* from : Internal::listAssemblies(root, Internal::AssemblyOrder::MembersFirst)) {
        for (const auto& constraint : from->getConstraints()) {
            for (std::size_t i = 0; i < constraint->getNumSecondaryConstraints(); ++i) {
                zan::ElementaryConstraint* controller = constraint->getSecondaryConstraint(i);
                if (!controller || !controller->getEnable() || controller->getName().empty()) {
                    continue;
                }
                // emplace keeps an entry that is already there, which together with the
                // members-first order decides between equal names. The entry's reference keeps the
                // controller alive, so the two raw pointers beside it stay valid; each is null
                // when the controller is not of that class.
                secondary_constraints.emplace(
                    controller->getName().str(),
                    IndexedController{controller, dynamic_cast<zan::TargetSpeedController*>(controller),
                                      dynamic_cast<zan::LockController*>(controller)});
            }
        }
    }
}

void InputSignalListener::addNotification() {
    if (!Signals::popInputSignals().empty()) {
        SPDLOG_WARN(
            "While adding listener to simulation there were signals present - indicating that signals are sent "
            "\"late\", i.e. end up in the next step instead of current. A common cause is to not send them at latest "
            "in preCollide with highest priority");
    }
}

void InputSignalListener::preCollide(const zan::TimeStamp& /*time*/) {
    // The signals are worked on in a list of their own, in order. If a direct signal asks for
    // speed 1 and a robot signal expands to speed 2 for the same motor, setSpeed is called with 1
    // and then with 2.
    InputSignalQueue signals = Signals::popInputSignals();
    appendRobotExpansions(signals);
    for (const auto& signal : signals) {
        if (!signal) {
            continue;
        }
        const SignalClass& kind = classOf(*signal);
        if (kind.real) {
            applyReal(static_cast<const Korvo::Physics::Signals::RealInputSignal&>(*signal));
        } else if (kind.flag) {
            applyBool(static_cast<const Korvo::Physics::Signals::BoolInputSignal&>(*signal));
        }
    }
}

const InputSignalListener::IndexedController* InputSignalListener::controllerOf(
    const Korvo::Core::Object* interaction) const {
    if (!interaction) {
        return nullptr;
    }
    const auto found = secondary_constraints.find(interaction->getName());
    return found == secondary_constraints.end() ? nullptr : &found->second;
}

template <typename Unit>
Unit* InputSignalListener::unitOf(const Korvo::Core::Object* object) const {
    if (!object || !power_line) {
        return nullptr;
    }
    return dynamic_cast<Unit*>(power_line->getUnit(object->getName()));
}

void InputSignalListener::applyReal(const Korvo::Physics::Signals::RealInputSignal& signal) {
    // Holding the shared pointer for the whole function keeps the raw target pointer below valid.
    const auto held = signal.target();
    const Korvo::Physics::Signals::Input* target = held.get();
    if (!target) {
        return;
    }
    const Action action = classOf(*target).real;
    const double value = signal.value();
    // The action is tested first, so a signal whose target has no real action draws no warning
    // even if its value is NaN. The description is built only when a value is refused, which
    // spares the string work for accepted signals.
    if (action == Action::None || !Internal::acceptSignalValue(value, [&] { return describe(signal, *target); })) {
        return;
    }
    switch (action) {
    case Action::LinearVelocity:
        setSpeed(static_cast<const Physics3DSignals::LinearVelocityMotorVelocityInput*>(target)->motor().get(), value);
        break;
    case Action::RotationalVelocity:
        setSpeed(static_cast<const Physics3DSignals::RotationalVelocityMotorVelocityInput*>(target)->motor().get(),
                 value);
        break;
    case Action::TorqueMotor:
        applyEffort(static_cast<const Physics3DSignals::TorqueMotorTorqueInput*>(target)->motor().get(), value);
        break;
    case Action::ForceMotor:
        applyEffort(static_cast<const Physics3DSignals::ForceMotorForceInput*>(target)->motor().get(), value);
        break;
    case Action::TorsionSpring:
        setRestPosition(static_cast<const Physics3DSignals::TorsionSpringAngleInput*>(target)->spring().get(), value);
        break;
    case Action::LinearSpring:
        setRestPosition(static_cast<const Physics3DSignals::LinearSpringPositionInput*>(target)->spring().get(),
                        value);
        break;
    case Action::Throttle: {
        const auto engineModel =
            static_cast<const DriveTrainSignals::CombustionEngineThrottleInput*>(target)->combustion_engine();
        if (auto* engine = unitOf<zanDriveTrain::CombustionEngine>(engineModel.get())) {
            engine->setThrottle(value);
        }
        break;
    }
    case Action::TorqueLoad:
        applyTorqueLoad(static_cast<const DriveTrainSignals::TorqueMotorInput*>(target)->motor().get(), value);
        break;
    case Action::Velocity1D:
        applyTargetVelocity(
            static_cast<const Korvo::Physics1D::Signals::RotationalVelocityMotor1DVelocityInput*>(target)->motor().get(),
            value);
        break;
    default:
        break;
    }
}

void InputSignalListener::applyBool(const Korvo::Physics::Signals::BoolInputSignal& signal) {
    const auto target = signal.target();
    if (!target || !classOf(*target).vacuum_gripper) {
        return;
    }
    const auto gripper =
        static_cast<const Korvo::Robotics::Signals::VacuumGripperStateInput*>(target.get())->vacuum_gripper();
    if (!gripper) {
        return;
    }
    // Searched for at each signal rather than indexed at construction, so a gripper added to the
    // assembly later can be found as well. A missing assembly, one of another class, or a gripper
    // without a vacuum system leaves nothing to switch.
    auto* engineGripper = dynamic_cast<zanModel::SuctionGripper*>(assembly->getAssembly(gripper->getName(), true));
    if (zanModel::VacuumSystem* vacuum = engineGripper ? engineGripper->getVacuumSystem() : nullptr) {
        vacuum->setEnablePump(signal.value());
    }
}

void InputSignalListener::setSpeed(const Korvo::Core::Object* motor, double value) {
    const IndexedController* indexed = controllerOf(motor);
    // A controller indexed under this name that is not a speed controller has a null speed
    // pointer, and the value is dropped.
    if (zan::TargetSpeedController* controller = indexed ? indexed->speed : nullptr) {
        controller->setSpeed(value);
    }
}

void InputSignalListener::setRestPosition(const Korvo::Core::Object* spring, double value) {
    const IndexedController* indexed = controllerOf(spring);
    if (zan::LockController* controller = indexed ? indexed->lock : nullptr) {
        controller->setPosition(value);
    }
}

void InputSignalListener::applyEffort(const Korvo::Physics::Interactions::Interaction1DOF* motor, double value) {
    const IndexedController* indexed = controllerOf(motor);
    if (zan::TargetSpeedController* controller = indexed ? indexed->speed : nullptr) {
        // The motor can be dereferenced here because controllerOf gives null for a null motor, so
        // this line is not reached with one. Equal ends leave the force range a single value: a
        // request of 8 with bounds -5 and 5 sets the range from 5 to 5.
        const double effort = clampToEfforts(value, *motor);
        controller->setForceRange(effort, effort, 0);
    }
}

void InputSignalListener::applyTorqueLoad(const Korvo::Physics::Interactions::Interaction1DOF* motor, double value) {
    if (!motor || !power_line) {
        return;
    }
    const double torque = clampToEfforts(value, *motor);
    // The torque is not shared out among the charges: with a torque of 4 and two charges whose
    // owners are rotational units, addLoad is called twice with 4.
    for (const auto& charge : motor->charges()) {
        const auto owner = charge ? charge->getOwner() : nullptr;
        auto* unit = unitOf<zanPowerLine::RotationalUnit>(owner.get());
        if (zanPowerLine::RotationalDimension* dimension = unit ? unit->getRotationalDimension() : nullptr) {
            dimension->addLoad(torque);
        }
    }
}

void InputSignalListener::applyTargetVelocity(const Korvo::Core::Object* motor, double value) {
    if (!motor || !power_line) {
        return;
    }
    // The constraint is sought in the assembly, not in the power line; the test above still means
    // that without a power line no target velocity is set.
    if (auto* constraint = dynamic_cast<zanDriveTrain::VelocityConstraint*>(assembly->getConstraint(motor->getName(), true))) {
        constraint->setTargetVelocity(value);
    }
}

}  // namespace KorvoZan
