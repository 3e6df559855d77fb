#pragma once
// Measures the model's outputs. It collects the outputs of the loaded model
// once (those of nested systems first), and in every post-step event
// replaces the output queue with one signal per output it can measure,
// read from the engine object the mapping named after the output's model
// object; robot outputs come last, assembled from the signals just made.
// A joint, body or frame found by name is kept while the assembly tree is
// unchanged and the object keeps that name (NamedLookup), and a one-number
// signal that nobody but the listener holds any more carries the next
// step's value instead of a new signal being made.

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "korvo.zan/signals/NamedLookup.h"
#include "korvo.zan/signals/Signals.h"
#include "zan/Constraint1DOF.h"
#include "zan/ObserverFrame.h"
#include "zan/RigidBody.h"
#include "zan/ref_ptr.h"
#include "zanPowerLine/PowerLine.h"
#include "zanSDK/Assembly.h"
#include "zanSDK/StepEventListener.h"

namespace Korvo::Core {
class Object;
}
namespace Korvo::Math {
class Vec3;
}
namespace Korvo::Physics::Signals {
class Output;
class OutputSignal;
class RealValue;
class ValueOutputSignal;
}  // namespace Korvo::Physics::Signals
namespace Korvo::Physics3D::Charges {
class MateConnector;
}
namespace Korvo::Physics3D::Signals::MateConnector {
class Output;
}

namespace KorvoZan {

class OutputSignalListener : public zanSDK::StepEventListener {
public:
    // Add the listener at this priority.
    static constexpr int RECOMMENDED_PRIO = 100;

    // `assembly` is the assembly a load returned and `korvo_scene` its
    // object tree; neither null. Outputs added later need a new listener.
    OutputSignalListener(zanSDK::Assembly* assembly, const std::shared_ptr<Korvo::Core::Object>& korvo_scene);

    void post(const zan::TimeStamp& time) override;
    // Empties the output queue and fills it with this moment's signals.
    void syncOutputSignals();

protected:
    ~OutputSignalListener() override;

private:
    // The rows of the output table (OutputSignalRows.def), and robot
    // outputs, which the second pass gathers.
    enum class Row {
        None,
#define KORVO_OUTPUT_ROW(row, ...) row,
#include "korvo.zan/signals/OutputSignalRows.def"
#undef KORVO_OUTPUT_ROW
        Robot,
    };
    static Row rowOf(const Korvo::Physics::Signals::Output* output);
    template <typename T>
    static const T& outputAs(const std::shared_ptr<Korvo::Physics::Signals::Output>& output);

    // The signal of output i, or null.
    std::shared_ptr<Korvo::Physics::Signals::OutputSignal> measure(std::size_t i);
    // Output i's signal of a value a row read, made by the row's factory.
    using ScalarFactory = std::shared_ptr<Korvo::Physics::Signals::ValueOutputSignal> (*)(
        double, std::shared_ptr<Korvo::Physics::Signals::Output>);
    using VectorFactory = std::shared_ptr<Korvo::Physics::Signals::ValueOutputSignal> (*)(
        std::shared_ptr<Korvo::Math::Vec3>, std::shared_ptr<Korvo::Physics::Signals::Output>);
    std::shared_ptr<Korvo::Physics::Signals::OutputSignal> signal(std::size_t i, double value, ScalarFactory make);
    std::shared_ptr<Korvo::Physics::Signals::OutputSignal> signal(std::size_t i, const zan::Vec3& value,
                                                                  VectorFactory make);
    // As roll, pitch and yaw.
    std::shared_ptr<Korvo::Physics::Signals::OutputSignal> signal(std::size_t i, const zan::Quat& rotation,
                                                                  VectorFactory make);

    // What the rows read from, each named like its model object, as the row
    // needs it, or null. The joint or body of output i.
    zan::Constraint1DOF* jointOf(std::size_t i, const Korvo::Core::Object* mate);
    zan::RigidBody* bodyOf(std::size_t i, const Korvo::Core::Object* body);
    // The power line's unit, or the first of its connectors, as T.
    template <typename T>
    T* unitOf(const Korvo::Core::Object* object) const;
    template <typename T>
    T* connectorOf(const Korvo::Core::Object* object) const;
    // The assembly's constraint, as T.
    template <typename T>
    T* constraintOf(const Korvo::Core::Object* object) const;
    // The frames a connector output of output i reads: its source's, and its
    // reference's unless that is the world. A missing reference frame stands
    // for the world; a missing source frame, or connector, gives none.
    struct Frames {
        const zan::ObserverFrame* frame;
        const zan::ObserverFrame* to;
        bool relative;
        template <typename Value>
        Value read(Value (zan::ObserverFrame::*inWorld)() const,
                   Value (zan::ObserverFrame::*relativeTo)(const zan::ObserverFrame*) const) const {
            return relative ? (frame->*relativeTo)(to) : (frame->*inWorld)();
        }
    };
    std::optional<Frames> framesOf(std::size_t i, const Korvo::Physics3D::Signals::MateConnector::Output& output);
    // The observer frame of that name, kept in lookup `slot`; a missing one is
    // logged once per output, not in every step.
    zan::ObserverFrame* observerFrame(std::size_t slot, const Korvo::Physics::Signals::Output& output,
                                      const std::string& name);

    zanSDK::AssemblyRef assembly;
    zanPowerLine::PowerLineRef power_line;
    std::vector<std::shared_ptr<Korvo::Physics::Signals::Output>> outputs;
    std::vector<Row> rows;  // each output's row, position by position
    // Each output's latest one-number signal and its value.
    struct Kept {
        std::shared_ptr<Korvo::Physics::Signals::ValueOutputSignal> signal;
        Korvo::Physics::Signals::RealValue* value = nullptr;
    };
    std::vector<Kept> kept_signals;
    // The signals of the refill being made; empty between refills.
    OutputSignalQueue measured;
    // Two per output: its joint, body or source frame, and its reference frame.
    std::vector<Internal::NamedLookup> lookups;
    std::set<std::pair<const Korvo::Physics::Signals::Output*, std::string>> reported_missing_frames;
};

using OutputSignalListenerRef = zan::ref_ptr<OutputSignalListener>;

// True for the world connector only: named "Physics3D.Charges.World" and
// owned by nothing.
bool isWorld(const std::shared_ptr<Korvo::Physics3D::Charges::MateConnector>& connector);

}  // namespace KorvoZan

// The observer frame of that name in the assembly or below it; a missing one
// is logged at error level and gives null.
zan::ObserverFrame* getObserverFrame(const std::string& name, const zanSDK::AssemblyRef& assembly);
