#include "korvo.zan/signals/InputSignalListener.h"

#include <spdlog/spdlog.h>

#include "bundles/DriveTrain/DriveTrain.h"
#include "bundles/Physics/Physics.h"
#include "bundles/Physics1D/Physics1D.h"
#include "bundles/Physics3D/Physics3D.h"
#include "bundles/Robotics/Robotics.h"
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
    if (effort > motor.max_effort()) {
        effort = motor.max_effort();
    }
    if (motor.min_effort() > effort) {
        effort = motor.min_effort();
    }
    return effort;
}

// The target of the signal as T, or null.
template <typename T>
const T* targetAs(const std::shared_ptr<Korvo::Physics::Signals::Input>& target) {
    return dynamic_cast<const T*>(target.get());
}

// Appends the signals that robot input signals stand for, so that they are
// applied after every directly queued signal, and are not expanded again.
void appendRobotExpansions(InputSignalQueue& signals) {
    InputSignalQueue expanded;
    for (const auto& signal : signals) {
        if (!signal) {
            continue;
        }
        if (const auto* robotInput = targetAs<Korvo::Robotics::Signals::RobotInput>(signal->target())) {
            const auto produced = robotInput->process(signal);
            expanded.insert(expanded.end(), produced.begin(), produced.end());
        }
    }
    signals.insert(signals.end(), expanded.begin(), expanded.end());
}

}  // namespace

InputSignalListener::InputSignalListener(zanSDK::Assembly* assembly)
    : zanSDK::StepEventListener(PRE_COLLIDE), assembly(assembly) {
    power_line = dynamic_cast<zanPowerLine::PowerLine*>(assembly->getAssembly("KorvoPowerLine", true));
    setName("InputSignalListener");
    findAllSecondaryConstraints(*assembly);
}

InputSignalListener::~InputSignalListener() = default;

void InputSignalListener::findAllSecondaryConstraints(const zanSDK::Assembly& from) {
    for (const auto& member : from.getAssemblies()) {
        findAllSecondaryConstraints(*member);
    }
    for (const auto& constraint : from.getConstraints()) {
        for (std::size_t i = 0; i < constraint->getNumSecondaryConstraints(); ++i) {
            zan::ElementaryConstraint* controller = constraint->getSecondaryConstraint(i);
            if (!controller || !controller->getEnable() || controller->getName().empty()) {
                continue;
            }
            secondary_constraints.emplace(controller->getName().str(), controller);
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
    InputSignalQueue signals = Signals::popInputSignals();
    appendRobotExpansions(signals);
    for (const auto& signal : signals) {
        if (const auto* real = dynamic_cast<const Korvo::Physics::Signals::RealInputSignal*>(signal.get())) {
            applyReal(*real);
        } else if (const auto* flag = dynamic_cast<const Korvo::Physics::Signals::BoolInputSignal*>(signal.get())) {
            applyBool(*flag);
        }
    }
}

template <typename Controller>
Controller* InputSignalListener::controllerOf(const Korvo::Core::Object* interaction) const {
    if (!interaction) {
        return nullptr;
    }
    const auto found = secondary_constraints.find(interaction->getName());
    return found == secondary_constraints.end() ? nullptr : dynamic_cast<Controller*>(found->second.get());
}

template <typename Unit>
Unit* InputSignalListener::unitOf(const Korvo::Core::Object* object) const {
    if (!object || !power_line) {
        return nullptr;
    }
    return dynamic_cast<Unit*>(power_line->getUnit(object->getName()));
}

void InputSignalListener::applyReal(const Korvo::Physics::Signals::RealInputSignal& signal) {
    const auto target = signal.target();
    const double value = signal.value();
    if (const auto* input = targetAs<Physics3DSignals::LinearVelocityMotorVelocityInput>(target)) {
        if (auto* motor = controllerOf<zan::TargetSpeedController>(input->motor().get())) {
            motor->setSpeed(value);
        }
    } else if (const auto* input = targetAs<Physics3DSignals::RotationalVelocityMotorVelocityInput>(target)) {
        if (auto* motor = controllerOf<zan::TargetSpeedController>(input->motor().get())) {
            motor->setSpeed(value);
        }
    } else if (const auto* input = targetAs<Physics3DSignals::TorqueMotorTorqueInput>(target)) {
        applyEffort(input->motor().get(), value);
    } else if (const auto* input = targetAs<Physics3DSignals::ForceMotorForceInput>(target)) {
        applyEffort(input->motor().get(), value);
    } else if (const auto* input = targetAs<Physics3DSignals::TorsionSpringAngleInput>(target)) {
        if (auto* spring = controllerOf<zan::LockController>(input->spring().get())) {
            spring->setPosition(value);
        }
    } else if (const auto* input = targetAs<Physics3DSignals::LinearSpringPositionInput>(target)) {
        if (auto* spring = controllerOf<zan::LockController>(input->spring().get())) {
            spring->setPosition(value);
        }
    } else if (const auto* input = targetAs<DriveTrainSignals::CombustionEngineThrottleInput>(target)) {
        if (auto* engine = unitOf<zanDriveTrain::CombustionEngine>(input->combustion_engine().get())) {
            engine->setThrottle(value);
        }
    } else if (const auto* input = targetAs<DriveTrainSignals::TorqueMotorInput>(target)) {
        applyTorqueLoad(input->motor().get(), value);
    } else if (const auto* input = targetAs<Korvo::Physics1D::Signals::RotationalVelocityMotor1DVelocityInput>(target)) {
        applyTargetVelocity(input->motor().get(), value);
    }
}

void InputSignalListener::applyBool(const Korvo::Physics::Signals::BoolInputSignal& signal) {
    const auto* input = targetAs<Korvo::Robotics::Signals::VacuumGripperStateInput>(signal.target());
    const auto gripper = input ? input->vacuum_gripper() : nullptr;
    if (!gripper) {
        return;
    }
    auto* engineGripper = dynamic_cast<zanModel::SuctionGripper*>(assembly->getAssembly(gripper->getName(), true));
    if (zanModel::VacuumSystem* vacuum = engineGripper ? engineGripper->getVacuumSystem() : nullptr) {
        vacuum->setEnablePump(signal.value());
    }
}

void InputSignalListener::applyEffort(const Korvo::Physics::Interactions::Interaction1DOF* motor, double value) {
    if (auto* controller = controllerOf<zan::TargetSpeedController>(motor)) {
        const double effort = clampToEfforts(value, *motor);
        controller->setForceRange(effort, effort, 0);
    }
}

void InputSignalListener::applyTorqueLoad(const Korvo::Physics::Interactions::Interaction1DOF* motor, double value) {
    if (!motor || !power_line) {
        return;
    }
    const double torque = clampToEfforts(value, *motor);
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
    if (auto* constraint = dynamic_cast<zanDriveTrain::VelocityConstraint*>(assembly->getConstraint(motor->getName(), true))) {
        constraint->setTargetVelocity(value);
    }
}

}  // namespace KorvoZan
