#include "korvo.zan/signals/OutputSignalListener.h"

#include <spdlog/spdlog.h>

#include "bundles/DriveTrain/DriveTrain.h"
#include "bundles/Math/Math.h"
#include "bundles/Physics/Physics.h"
#include "bundles/Physics1D/Physics1D.h"
#include "bundles/Physics3D/Physics3D.h"
#include "bundles/Robotics/Robotics.h"
#include "korvo.zan/signals/Signals.h"
#include "korvo.zan/signals/SystemWalk.h"
#include "zan/Constraint1DOF.h"
#include "zan/EulerAngles.h"
#include "zan/RigidBody.h"
#include "zanDriveTrain/CombustionEngine.h"
#include "zanDriveTrain/Gear.h"
#include "zanDriveTrain/TorqueConverter.h"
#include "zanDriveTrain/VelocityConstraint.h"
#include "zanPowerLine/ConnectorConstraint.h"
#include "zanPowerLine/RotationalUnit.h"

namespace {

namespace P3 = Korvo::Physics3D::Signals;
namespace Connector = Korvo::Physics3D::Signals::MateConnector;
using Korvo::Physics::Signals::Output;
using Korvo::Physics::Signals::OutputSignal;
using Korvo::Physics::Signals::ValueOutputSignal;
using Outputs = std::vector<std::shared_ptr<Output>>;

void logMissingObserverFrame(const std::string& name) {
    // Logged without a source location, as the frame's absence is the
    // model's matter, not this file's.
    spdlog::error("Could not find observer frame with name {}", name);
}

std::shared_ptr<Korvo::Math::Vec3> toVec3(const zan::Vec3& v) { return Korvo::Math::Vec3::fromXYZ(v[0], v[1], v[2]); }

// Roll, pitch and yaw in the engine's convention 20.
std::shared_ptr<Korvo::Math::Vec3> toRPY(const zan::Quat& rotation) {
    const zan::EulerAngles angles(rotation, zan::EulerConvention::DEFAULT_CONVENTION);
    return Korvo::Math::Vec3::fromXYZ(angles[0], angles[1], angles[2]);
}

// The outputs of the model: those of member systems first, depth first, then
// each object's own, in listing order.
void findAllOutputs(const std::shared_ptr<Korvo::Core::Object>& object, Outputs& outputs) {
    KorvoZan::Internal::walkSystems(
        object, [](const Korvo::Core::Object&, const KorvoZan::Internal::ObjectFields&) {},
        [&](const Korvo::Core::Object&, const KorvoZan::Internal::ObjectFields& fields) {
            for (auto& output : KorvoZan::Internal::fieldsOf<Output>(fields)) {
                outputs.push_back(std::move(output));
            }
        });
}

template <typename T>
const T* as(const Output* output) {
    return dynamic_cast<const T*>(output);
}

}  // namespace

namespace KorvoZan {

bool isWorld(const std::shared_ptr<Korvo::Physics3D::Charges::MateConnector>& connector) {
    return connector && connector->getName() == "Physics3D.Charges.World" && !connector->getOwner();
}

OutputSignalListener::OutputSignalListener(zanSDK::Assembly* assembly,
                                           const std::shared_ptr<Korvo::Core::Object>& korvo_scene)
    : zanSDK::StepEventListener(POST_STEP), assembly(assembly) {
    findAllOutputs(korvo_scene, outputs);
    rows.reserve(outputs.size());
    kept_signals.resize(outputs.size());
    lookups.resize(2 * outputs.size());
    for (const auto& output : outputs) {
        rows.push_back(rowOf(output.get()));
    }
    power_line = dynamic_cast<zanPowerLine::PowerLine*>(assembly->getAssembly("KorvoPowerLine", true));
    setName("OutputSignalListener");
}

OutputSignalListener::~OutputSignalListener() = default;

void OutputSignalListener::post(const zan::TimeStamp& /*time*/) { syncOutputSignals(); }

void OutputSignalListener::syncOutputSignals() {
    // The queue lets go of the last signals first, so that those nobody else
    // holds carry this step's values (scalar).
    Signals::clearOutputSignals();
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (rows[i] == Row::None || rows[i] == Row::Robot) {
            continue;
        }
        if (auto signal = measure(i)) {
            measured.push_back(std::move(signal));
        }
    }
    // Robot outputs gather the signals above, and those of the robot
    // outputs before them.
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (rows[i] == Row::Robot) {
            const auto* robot = static_cast<const Korvo::Robotics::Signals::RobotOutput*>(outputs[i].get());
            measured.push_back(robot->process(outputs[i], measured));
        }
    }
    // Readers see the step's signals whole; those of a simulation that is
    // gone they see no more.
    Signals::replaceOutputSignals(measured, getSimulation());
    measured.clear();
}

// Last step's signal of the output when nothing but this listener holds it
// or its value any more, with the value set anew, so that a step's
// measurement reuses the objects a reader has let go of; else a new signal.
std::shared_ptr<OutputSignal> OutputSignalListener::scalar(std::size_t i, double value, ScalarFactory make) {
    Kept& kept = kept_signals[i];
    if (kept.signal && kept.signal.use_count() == 1) {
        const auto held = kept.signal->value();
        if (held.get() == kept.value && held.use_count() == 2 && kept.signal->source() == outputs[i]) {
            kept.value->setDynamic("value", Korvo::Core::Any(value));
            return kept.signal;
        }
    }
    auto made = make(value, outputs[i]);
    kept.signal = made;
    kept.value = dynamic_cast<Korvo::Physics::Signals::RealValue*>(made->value().get());
    if (!kept.value) {
        kept.signal.reset();
    }
    return made;
}

// The row of the output's class: the first whose class it is. The rows'
// classes share no subclasses, and an object's class never changes, so it is
// found once, when the outputs are collected.
OutputSignalListener::Row OutputSignalListener::rowOf(const Output* o) {
    if (!o) return Row::None;
    if (as<P3::HingeAngleOutput>(o)) return Row::HingeAngle;
    if (as<P3::HingeAngularVelocityOutput>(o)) return Row::HingeAngularVelocity;
    if (as<P3::PrismaticPositionOutput>(o)) return Row::PrismaticPosition;
    if (as<P3::PrismaticVelocityOutput>(o)) return Row::PrismaticVelocity;
    if (as<P3::RigidBodyPositionOutput>(o)) return Row::BodyPosition;
    if (as<P3::RigidBodyRPYOutput>(o)) return Row::BodyRPY;
    if (as<P3::RigidBodyVelocityOutput>(o)) return Row::BodyVelocity;
    if (as<Connector::Output>(o)) {
        if (as<Connector::PositionOutput>(o)) return Row::ConnectorPosition;
        if (as<Connector::RPYOutput>(o)) return Row::ConnectorRPY;
        if (as<Connector::Velocity3DOutput>(o)) return Row::ConnectorVelocity;
        if (as<Connector::AngularVelocity3DOutput>(o)) return Row::ConnectorAngularVelocity;
        if (as<Connector::AngularAcceleration3DOutput>(o)) return Row::ConnectorAngularAcceleration;
        if (as<Connector::Acceleration3DOutput>(o)) return Row::ConnectorAcceleration;
        return Row::None;
    }
    if (as<Korvo::Physics1D::Signals::RotationalBodyAngleOutput>(o)) return Row::UnitAngle;
    if (as<Korvo::Physics1D::Signals::RotationalBodyAngularVelocityOutput>(o)) return Row::UnitAngularVelocity;
    if (as<Korvo::Physics1D::Signals::RotationalVelocityMotor1DTorqueOutput>(o)) return Row::Motor1DTorque;
    if (as<Korvo::DriveTrain::Signals::GearTorqueOutput>(o)) return Row::GearTorque;
    if (as<Korvo::DriveTrain::Signals::CombustionEngineTorqueOutput>(o)) return Row::EngineTorque;
    if (as<Korvo::DriveTrain::Signals::TorqueConverterPumpTorqueOutput>(o)) return Row::PumpTorque;
    if (as<Korvo::DriveTrain::Signals::TorqueConverterTurbineTorqueOutput>(o)) return Row::TurbineTorque;
    if (as<Korvo::Robotics::Signals::RobotOutput>(o)) return Row::Robot;
    return Row::None;
}

template <typename T>
const T& OutputSignalListener::outputAs(const std::shared_ptr<Output>& output) {
    return static_cast<const T&>(*output);
}

std::shared_ptr<OutputSignal> OutputSignalListener::measure(std::size_t i) {
    const Row row = rows[i];
    const std::shared_ptr<Output>& output = outputs[i];
    switch (row) {
    case Row::HingeAngle:
        if (auto* joint = jointOf(i, outputAs<P3::HingeAngleOutput>(output).hinge().get())) {
            return scalar(i, joint->getAngle(), &ValueOutputSignal::fromAngle);
        }
        break;
    case Row::HingeAngularVelocity:
        if (auto* joint = jointOf(i, outputAs<P3::HingeAngularVelocityOutput>(output).hinge().get())) {
            return scalar(i, joint->getCurrentSpeed(), &ValueOutputSignal::fromAngularVelocity);
        }
        break;
    case Row::PrismaticPosition:
        if (auto* joint = jointOf(i, outputAs<P3::PrismaticPositionOutput>(output).prismatic().get())) {
            return scalar(i, joint->getAngle(), &ValueOutputSignal::fromDistance);
        }
        break;
    case Row::PrismaticVelocity:
        if (auto* joint = jointOf(i, outputAs<P3::PrismaticVelocityOutput>(output).prismatic().get())) {
            return scalar(i, joint->getCurrentSpeed(), &ValueOutputSignal::fromVelocity1D);
        }
        break;
    case Row::BodyPosition:
        if (auto* body = bodyOf(i, outputAs<P3::RigidBodyPositionOutput>(output).rigid_body().get())) {
            return ValueOutputSignal::fromPosition3D(toVec3(body->getPosition()), output);
        }
        break;
    case Row::BodyRPY:
        if (auto* body = bodyOf(i, outputAs<P3::RigidBodyRPYOutput>(output).rigid_body().get())) {
            return ValueOutputSignal::fromRPY(toRPY(body->getRotation()), output);
        }
        break;
    case Row::BodyVelocity:
        if (auto* body = bodyOf(i, outputAs<P3::RigidBodyVelocityOutput>(output).rigid_body().get())) {
            return ValueOutputSignal::fromVelocity3D(toVec3(body->getVelocity()), output);
        }
        break;
    case Row::ConnectorPosition:
    case Row::ConnectorRPY:
    case Row::ConnectorVelocity:
    case Row::ConnectorAngularVelocity:
    case Row::ConnectorAngularAcceleration:
    case Row::ConnectorAcceleration:
        return measureConnector(i, outputAs<Connector::Output>(output));
    case Row::UnitAngle:
        if (auto* unit = unitOf<zanPowerLine::RotationalUnit>(
                outputAs<Korvo::Physics1D::Signals::RotationalBodyAngleOutput>(output).body().get())) {
            return scalar(i, unit->getAngle(), &ValueOutputSignal::fromAngle);
        }
        break;
    case Row::UnitAngularVelocity:
        if (auto* unit = unitOf<zanPowerLine::RotationalUnit>(
                outputAs<Korvo::Physics1D::Signals::RotationalBodyAngularVelocityOutput>(output).body().get())) {
            return scalar(i, unit->getAngularVelocity(), &ValueOutputSignal::fromAngularVelocity);
        }
        break;
    case Row::Motor1DTorque: {
        const auto motor = outputAs<Korvo::Physics1D::Signals::RotationalVelocityMotor1DTorqueOutput>(output).motor();
        auto* constraint = motor ? dynamic_cast<zanDriveTrain::VelocityConstraint*>(
                                       assembly->getConstraint(motor->getName(), true))
                                 : nullptr;
        if (constraint) {
            return scalar(i, constraint->getCurrentTorque(), &ValueOutputSignal::fromTorque1D);
        }
        break;
    }
    case Row::GearTorque: {
        auto* engineGear = connectorOf<zanDriveTrain::Gear>(
            outputAs<Korvo::DriveTrain::Signals::GearTorqueOutput>(output).gear().get());
        if (auto* constraint = engineGear ? engineGear->getConstraint() : nullptr) {
            return scalar(i, constraint->getCurrentForce(), &ValueOutputSignal::fromTorque1D);
        }
        break;
    }
    case Row::EngineTorque:
        if (auto* unit = unitOf<zanDriveTrain::CombustionEngine>(
                outputAs<Korvo::DriveTrain::Signals::CombustionEngineTorqueOutput>(output).combustion_engine().get())) {
            return scalar(i, unit->getOutputTorque(), &ValueOutputSignal::fromTorque1D);
        }
        break;
    case Row::PumpTorque:
        if (auto* converter = connectorOf<zanDriveTrain::TorqueConverter>(
                outputAs<Korvo::DriveTrain::Signals::TorqueConverterPumpTorqueOutput>(output).torque_converter().get())) {
            return scalar(i, -converter->getPumpTorque(), &ValueOutputSignal::fromTorque1D);
        }
        break;
    case Row::TurbineTorque:
        if (auto* converter = connectorOf<zanDriveTrain::TorqueConverter>(
                outputAs<Korvo::DriveTrain::Signals::TorqueConverterTurbineTorqueOutput>(output)
                    .torque_converter()
                    .get())) {
            return scalar(i, converter->getTurbineTorque(), &ValueOutputSignal::fromTorque1D);
        }
        break;
    default:
        break;
    }
    return nullptr;
}

std::shared_ptr<OutputSignal> OutputSignalListener::measureConnector(std::size_t i, const Connector::Output& connector) {
    const Row row = rows[i];
    const std::shared_ptr<Output>& output = outputs[i];
    const auto source = connector.source();
    const auto reference = connector.relative_to();
    if (!source || !reference) {
        return nullptr;
    }
    const zan::ObserverFrame* frame = observerFrame(2 * i, connector, source->getName());
    if (!frame) {
        return nullptr;
    }
    // Relative to the world unless the reference is another connector; a
    // reference frame that is missing stands for the world.
    const bool relative = !isWorld(reference);
    const zan::ObserverFrame* to = relative ? observerFrame(2 * i + 1, connector, reference->getName()) : nullptr;
    switch (row) {
    case Row::ConnectorPosition:
        return ValueOutputSignal::fromPosition3D(
            toVec3(relative ? frame->getRelativePosition(to) : frame->getPosition()), output);
    case Row::ConnectorRPY:
        return ValueOutputSignal::fromRPY(toRPY(relative ? frame->getRelativeRotation(to) : frame->getRotation()),
                                          output);
    case Row::ConnectorVelocity:
        return ValueOutputSignal::fromVelocity3D(
            toVec3(relative ? frame->getRelativeVelocity(to) : frame->getVelocity()), output);
    case Row::ConnectorAngularVelocity:
        return ValueOutputSignal::fromAngularVelocity3D(
            toVec3(relative ? frame->getRelativeAngularVelocity(to) : frame->getAngularVelocity()), output);
    case Row::ConnectorAngularAcceleration:
        return ValueOutputSignal::fromAngularAcceleration3D(
            toVec3(relative ? frame->getRelativeAngularAcceleration(to) : frame->getAngularAcceleration()), output);
    case Row::ConnectorAcceleration:
        return ValueOutputSignal::fromAcceleration3D(
            toVec3(relative ? frame->getRelativeAcceleration(to) : frame->getAcceleration()), output);
    default:
        return nullptr;
    }
}

template <typename T>
T* OutputSignalListener::unitOf(const Korvo::Core::Object* object) const {
    return object && power_line ? dynamic_cast<T*>(power_line->getUnit(object->getName())) : nullptr;
}

template <typename T>
T* OutputSignalListener::connectorOf(const Korvo::Core::Object* object) const {
    if (!object || !power_line) {
        return nullptr;
    }
    const zan::Name name(object->getName());
    for (const auto& connector : power_line->getConnectors()) {
        auto* typed = dynamic_cast<T*>(connector.get());
        if (typed && typed->getName() == name) {
            return typed;
        }
    }
    return nullptr;
}

zan::Constraint1DOF* OutputSignalListener::jointOf(std::size_t i, const Korvo::Core::Object* mate) {
    if (!mate) {
        return nullptr;
    }
    return lookups[2 * i].get<zan::Constraint1DOF>(*assembly, mate->getName(), [&](const std::string& name) {
        return dynamic_cast<zan::Constraint1DOF*>(assembly->getConstraint(name, true));
    });
}

zan::RigidBody* OutputSignalListener::bodyOf(std::size_t i, const Korvo::Core::Object* body) {
    if (!body) {
        return nullptr;
    }
    return lookups[2 * i].get<zan::RigidBody>(
        *assembly, body->getName(), [&](const std::string& name) { return assembly->getRigidBody(name, true); });
}

zan::ObserverFrame* OutputSignalListener::observerFrame(std::size_t slot, const Output& output,
                                                        const std::string& name) {
    return lookups[slot].get<zan::ObserverFrame>(*assembly, name, [&](const std::string& wanted) {
        zan::ObserverFrame* frame = assembly->getObserverFrame(wanted, true);
        if (!frame && reported_missing_frames.emplace(&output, wanted).second) {
            logMissingObserverFrame(wanted);
        }
        return frame;
    });
}

}  // namespace KorvoZan

zan::ObserverFrame* getObserverFrame(const std::string& name, const zanSDK::AssemblyRef& assembly) {
    zan::ObserverFrame* frame = assembly->getObserverFrame(name, true);
    if (!frame) {
        logMissingObserverFrame(name);
    }
    return frame;
}
