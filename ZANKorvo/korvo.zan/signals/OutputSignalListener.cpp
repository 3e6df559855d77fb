/*
 * Reads the model's outputs from the engine after each step and publishes them as output signals.
 * The constructor collects the outputs once and gives each, under one index, its row, a kept
 * signal and two lookup slots, so these lists must keep the same order. The rows come from
 * OutputSignalRows.def, included twice with different meanings of KORVO_OUTPUT_ROW: rowOf uses it
 * to classify an output, measure to find the engine object and read it. syncOutputSignals runs
 * plain outputs before robot outputs and hands over the result as a whole.
 */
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

// The constraint that couples a power-line connector's sides, or null.
zanPowerLine::ConnectorConstraint* couplingOf(const zanPowerLine::Connector* connector) {
    return connector ? connector->getConstraint() : nullptr;
}

}  // namespace

namespace KorvoZan {

bool isWorld(const std::shared_ptr<Korvo::Physics3D::Charges::MateConnector>& connector) {
    // The name alone does not decide: a connector that carries this name but has an owner is not
    // the world, and neither is null.
    return connector && connector->getName() == "Physics3D.Charges.World" && !connector->getOwner();
}

OutputSignalListener::OutputSignalListener(zanSDK::Assembly* assembly,
                                           const std::shared_ptr<Korvo::Core::Object>& korvo_scene)
    : zanSDK::StepEventListener(POST_STEP), assembly(assembly) {
    findAllOutputs(korvo_scene, outputs);
    rows.reserve(outputs.size());
    kept_signals.resize(outputs.size());
    // Output i uses slot 2 * i for its own engine object and slot 2 * i + 1 for the frame it is
    // measured against, so output 3 has slots 6 and 7.
    lookups.resize(2 * outputs.size());
    for (const auto& output : outputs) {
        // A null output gets Row::None, which syncOutputSignals skips, so no later step
        // dereferences it.
        rows.push_back(rowOf(output.get()));
    }
    power_line = dynamic_cast<zanPowerLine::PowerLine*>(assembly->getAssembly("KorvoPowerLine", true));
    setName("OutputSignalListener");
}

OutputSignalListener::~OutputSignalListener() = default;

void OutputSignalListener::post(const zan::TimeStamp& /*time*/) { syncOutputSignals(); }

void OutputSignalListener::syncOutputSignals() {
    // The queue lets go of the last signals first, so that the one-number
    // signals nobody else holds carry this step's values.
    Signals::clearOutputSignals();
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (rows[i] == Row::None || rows[i] == Row::Robot) {
            continue;
        }
        // An output whose engine object is missing adds nothing, so positions in measured need not
        // match those in outputs.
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
    // A share left in this list would keep the signals' use counts above one in the next step, and
    // signal() would then reuse none of them.
    measured.clear();
}

// Last step's signal of the output when nothing but this listener holds it
// or its value any more, with the value set anew, so that a step's
// measurement reuses the objects a reader has let go of; else a new signal.
std::shared_ptr<OutputSignal> OutputSignalListener::signal(std::size_t i, double value, ScalarFactory make) {
    Kept& kept = kept_signals[i];
    // A count of one means only this listener has the signal. The value then has two holders, the
    // signal and held; a third would be a reader whose number must not change. If a reader kept
    // last step's signal, the count is two, so a new signal is made and the old one keeps its
    // number.
    if (kept.signal && kept.signal.use_count() == 1) {
        const auto held = kept.signal->value();
        if (held.get() == kept.value && held.use_count() == 2 && kept.signal->source() == outputs[i]) {
            kept.value->setDynamic("value", Korvo::Core::Any(value));
            return kept.signal;
        }
    }
    auto made = make(value, outputs[i]);
    kept.signal = made;
    // The raw pointer is owned through kept.signal and is good only as long as that is. A signal
    // whose value is not a RealValue cannot be set anew in place, so it is not kept.
    kept.value = dynamic_cast<Korvo::Physics::Signals::RealValue*>(made->value().get());
    if (!kept.value) {
        kept.signal.reset();
    }
    return made;
}

std::shared_ptr<OutputSignal> OutputSignalListener::signal(std::size_t i, const zan::Vec3& value, VectorFactory make) {
    return make(toVec3(value), outputs[i]);
}

std::shared_ptr<OutputSignal> OutputSignalListener::signal(std::size_t i, const zan::Quat& rotation,
                                                           VectorFactory make) {
    return make(toRPY(rotation), outputs[i]);
}

// The row of the output's class: the first whose class it is. An object's
// class never changes, so it is found once, when the outputs are collected.
OutputSignalListener::Row OutputSignalListener::rowOf(const Output* o) {
    if (!o) return Row::None;
// Subclasses match their base, so in the row list a derived class has to stand before its base to
// get its own row. RobotOutput is tested last, so a class that already matched a row never counts
// as a robot.
#define KORVO_OUTPUT_ROW(row, OutputClass, ...) \
    if (as<OutputClass>(o)) return Row::row;
#include "korvo.zan/signals/OutputSignalRows.def"
#undef KORVO_OUTPUT_ROW
    if (as<Korvo::Robotics::Signals::RobotOutput>(o)) return Row::Robot;
    return Row::None;
}

template <typename T>
const T& OutputSignalListener::outputAs(const std::shared_ptr<Output>& output) {
    // Unchecked, and sound only because rows[i] records that a dynamic_cast of this output to the
    // same class succeeded.
    return static_cast<const T&>(*output);
}

std::shared_ptr<OutputSignal> OutputSignalListener::measure(std::size_t i) {
    switch (rows[i]) {
// A row's expressions may use output, and Read also engine; Read is evaluated only when engine is
// not null. The type of Read, a number, vector or rotation, picks the signal() overload. Make is a
// macro parameter, so ValueOutputSignal::Make becomes the factory the row names.
#define KORVO_OUTPUT_ROW(row, OutputClass, Engine, Read, Make)           \
    case Row::row: {                                                      \
        const auto& output = outputAs<OutputClass>(outputs[i]);          \
        const auto engine = Engine;                                       \
        return engine ? signal(i, Read, &ValueOutputSignal::Make) : nullptr; \
    }
#include "korvo.zan/signals/OutputSignalRows.def"
#undef KORVO_OUTPUT_ROW
    default:
        return nullptr;
    }
}

std::optional<OutputSignalListener::Frames> OutputSignalListener::framesOf(std::size_t i,
                                                                           const Connector::Output& output) {
    const auto source = output.source();
    const auto reference = output.relative_to();
    if (!source || !reference) {
        return std::nullopt;
    }
    const zan::ObserverFrame* frame = observerFrame(2 * i, output, source->getName());
    if (!frame) {
        return std::nullopt;
    }
    // A null second pointer has two meanings: with relative false the reference is the world, with
    // relative true the reference frame is missing. Whoever reads the result has to tell them
    // apart by the flag.
    const bool relative = !isWorld(reference);
    const zan::ObserverFrame* to = relative ? observerFrame(2 * i + 1, output, reference->getName()) : nullptr;
    return Frames{frame, to, relative};
}

template <typename T>
T* OutputSignalListener::unitOf(const Korvo::Core::Object* object) const {
    return object && power_line ? dynamic_cast<T*>(power_line->getUnit(object->getName())) : nullptr;
}

template <typename T>
T* OutputSignalListener::constraintOf(const Korvo::Core::Object* object) const {
    return object ? dynamic_cast<T*>(assembly->getConstraint(object->getName(), true)) : nullptr;
}

template <typename T>
T* OutputSignalListener::connectorOf(const Korvo::Core::Object* object) const {
    if (!object || !power_line) {
        return nullptr;
    }
    const zan::Name name(object->getName());
    for (const auto& connector : power_line->getConnectors()) {
        // The class is tested along with the name, so a connector of the right name but another
        // class is passed over and the search goes on.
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
    // The slot stores an untyped pointer, and jointOf, bodyOf and framesOf all use slot 2 * i. One
    // output must therefore stay with one of them, or a pointer would be read back as the wrong
    // class.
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
        // A name not found is sought again at the next call, so this set keeps the error to one
        // per output and name. Two outputs that lack the same frame report it once each.
        if (!frame && reported_missing_frames.emplace(&output, wanted).second) {
            logMissingObserverFrame(wanted);
        }
        return frame;
    });
}

}  // namespace KorvoZan

// Unlike the listener's own lookup this keeps nothing: each call searches the assembly, and each
// call that finds no frame logs the error again.
zan::ObserverFrame* getObserverFrame(const std::string& name, const zanSDK::AssemblyRef& assembly) {
    zan::ObserverFrame* frame = assembly->getObserverFrame(name, true);
    if (!frame) {
        logMissingObserverFrame(name);
    }
    return frame;
}
