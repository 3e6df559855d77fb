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

zan::Constraint1DOF* jointOf(const zanSDK::Assembly& assembly, const Korvo::Core::Object* mate) {
    return mate ? dynamic_cast<zan::Constraint1DOF*>(assembly.getConstraint(mate->getName(), true)) : nullptr;
}

zan::RigidBody* bodyOf(const zanSDK::Assembly& assembly, const Korvo::Core::Object* body) {
    return body ? assembly.getRigidBody(body->getName(), true) : nullptr;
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
    power_line = dynamic_cast<zanPowerLine::PowerLine*>(assembly->getAssembly("KorvoPowerLine", true));
    setName("OutputSignalListener");
}

OutputSignalListener::~OutputSignalListener() = default;

void OutputSignalListener::post(const zan::TimeStamp& /*time*/) { syncOutputSignals(); }

void OutputSignalListener::syncOutputSignals() {
    Signals::clearOutputSignals();
    for (const auto& output : outputs) {
        if (auto signal = measure(output)) {
            Signals::sendOutputSignal(std::move(signal));
        }
    }
    // Robot outputs gather the signals above, and those of the robot
    // outputs before them.
    for (const auto& output : outputs) {
        if (const auto* robot = as<Korvo::Robotics::Signals::RobotOutput>(output.get())) {
            Signals::sendOutputSignal(robot->process(output, Signals::getOutputSignals()));
        }
    }
}

std::shared_ptr<OutputSignal> OutputSignalListener::measure(const std::shared_ptr<Output>& output) {
    const Output* o = output.get();
    if (const auto* hinge = as<P3::HingeAngleOutput>(o)) {
        if (auto* joint = jointOf(*assembly, hinge->hinge().get())) {
            return ValueOutputSignal::fromAngle(joint->getAngle(), output);
        }
    } else if (const auto* hinge = as<P3::HingeAngularVelocityOutput>(o)) {
        if (auto* joint = jointOf(*assembly, hinge->hinge().get())) {
            return ValueOutputSignal::fromAngularVelocity(joint->getCurrentSpeed(), output);
        }
    } else if (const auto* prismatic = as<P3::PrismaticPositionOutput>(o)) {
        if (auto* joint = jointOf(*assembly, prismatic->prismatic().get())) {
            return ValueOutputSignal::fromDistance(joint->getAngle(), output);
        }
    } else if (const auto* prismatic = as<P3::PrismaticVelocityOutput>(o)) {
        if (auto* joint = jointOf(*assembly, prismatic->prismatic().get())) {
            return ValueOutputSignal::fromVelocity1D(joint->getCurrentSpeed(), output);
        }
    } else if (const auto* position = as<P3::RigidBodyPositionOutput>(o)) {
        if (auto* body = bodyOf(*assembly, position->rigid_body().get())) {
            return ValueOutputSignal::fromPosition3D(toVec3(body->getPosition()), output);
        }
    } else if (const auto* rpy = as<P3::RigidBodyRPYOutput>(o)) {
        if (auto* body = bodyOf(*assembly, rpy->rigid_body().get())) {
            return ValueOutputSignal::fromRPY(toRPY(body->getRotation()), output);
        }
    } else if (const auto* velocity = as<P3::RigidBodyVelocityOutput>(o)) {
        if (auto* body = bodyOf(*assembly, velocity->rigid_body().get())) {
            return ValueOutputSignal::fromVelocity3D(toVec3(body->getVelocity()), output);
        }
    } else if (const auto* connector = as<Connector::Output>(o)) {
        return measureConnector(*connector, output);
    } else if (const auto* angle = as<Korvo::Physics1D::Signals::RotationalBodyAngleOutput>(o)) {
        if (auto* unit = unitOf<zanPowerLine::RotationalUnit>(angle->body().get())) {
            return ValueOutputSignal::fromAngle(unit->getAngle(), output);
        }
    } else if (const auto* rate = as<Korvo::Physics1D::Signals::RotationalBodyAngularVelocityOutput>(o)) {
        if (auto* unit = unitOf<zanPowerLine::RotationalUnit>(rate->body().get())) {
            return ValueOutputSignal::fromAngularVelocity(unit->getAngularVelocity(), output);
        }
    } else if (const auto* torque = as<Korvo::Physics1D::Signals::RotationalVelocityMotor1DTorqueOutput>(o)) {
        const auto motor = torque->motor();
        auto* constraint = motor ? dynamic_cast<zanDriveTrain::VelocityConstraint*>(
                                       assembly->getConstraint(motor->getName(), true))
                                 : nullptr;
        if (constraint) {
            return ValueOutputSignal::fromTorque1D(constraint->getCurrentTorque(), output);
        }
    } else if (const auto* gear = as<Korvo::DriveTrain::Signals::GearTorqueOutput>(o)) {
        auto* engineGear = connectorOf<zanDriveTrain::Gear>(gear->gear().get());
        if (auto* constraint = engineGear ? engineGear->getConstraint() : nullptr) {
            return ValueOutputSignal::fromTorque1D(constraint->getCurrentForce(), output);
        }
    } else if (const auto* engine = as<Korvo::DriveTrain::Signals::CombustionEngineTorqueOutput>(o)) {
        if (auto* unit = unitOf<zanDriveTrain::CombustionEngine>(engine->combustion_engine().get())) {
            return ValueOutputSignal::fromTorque1D(unit->getOutputTorque(), output);
        }
    } else if (const auto* pump = as<Korvo::DriveTrain::Signals::TorqueConverterPumpTorqueOutput>(o)) {
        if (auto* converter = connectorOf<zanDriveTrain::TorqueConverter>(pump->torque_converter().get())) {
            return ValueOutputSignal::fromTorque1D(-converter->getPumpTorque(), output);
        }
    } else if (const auto* turbine = as<Korvo::DriveTrain::Signals::TorqueConverterTurbineTorqueOutput>(o)) {
        if (auto* converter = connectorOf<zanDriveTrain::TorqueConverter>(turbine->torque_converter().get())) {
            return ValueOutputSignal::fromTorque1D(converter->getTurbineTorque(), output);
        }
    }
    return nullptr;
}

std::shared_ptr<OutputSignal> OutputSignalListener::measureConnector(const Connector::Output& connector,
                                                                     const std::shared_ptr<Output>& output) {
    const auto source = connector.source();
    const auto reference = connector.relative_to();
    if (!source || !reference) {
        return nullptr;
    }
    const zan::ObserverFrame* frame = observerFrame(connector, source->getName());
    if (!frame) {
        return nullptr;
    }
    // Relative to the world unless the reference is another connector; a
    // reference frame that is missing stands for the world.
    const bool relative = !isWorld(reference);
    const zan::ObserverFrame* to = relative ? observerFrame(connector, reference->getName()) : nullptr;
    const Output* o = &connector;
    if (as<Connector::PositionOutput>(o)) {
        return ValueOutputSignal::fromPosition3D(
            toVec3(relative ? frame->getRelativePosition(to) : frame->getPosition()), output);
    }
    if (as<Connector::RPYOutput>(o)) {
        return ValueOutputSignal::fromRPY(toRPY(relative ? frame->getRelativeRotation(to) : frame->getRotation()),
                                          output);
    }
    if (as<Connector::Velocity3DOutput>(o)) {
        return ValueOutputSignal::fromVelocity3D(
            toVec3(relative ? frame->getRelativeVelocity(to) : frame->getVelocity()), output);
    }
    if (as<Connector::AngularVelocity3DOutput>(o)) {
        return ValueOutputSignal::fromAngularVelocity3D(
            toVec3(relative ? frame->getRelativeAngularVelocity(to) : frame->getAngularVelocity()), output);
    }
    if (as<Connector::AngularAcceleration3DOutput>(o)) {
        return ValueOutputSignal::fromAngularAcceleration3D(
            toVec3(relative ? frame->getRelativeAngularAcceleration(to) : frame->getAngularAcceleration()), output);
    }
    if (as<Connector::Acceleration3DOutput>(o)) {
        return ValueOutputSignal::fromAcceleration3D(
            toVec3(relative ? frame->getRelativeAcceleration(to) : frame->getAcceleration()), output);
    }
    return nullptr;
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

zan::ObserverFrame* OutputSignalListener::observerFrame(const Output& output, const std::string& name) {
    if (zan::ObserverFrame* frame = assembly->getObserverFrame(name, true)) {
        return frame;
    }
    if (reported_missing_frames.emplace(&output, name).second) {
        logMissingObserverFrame(name);
    }
    return nullptr;
}

}  // namespace KorvoZan

zan::ObserverFrame* getObserverFrame(const std::string& name, const zanSDK::AssemblyRef& assembly) {
    zan::ObserverFrame* frame = assembly->getObserverFrame(name, true);
    if (!frame) {
        logMissingObserverFrame(name);
    }
    return frame;
}
