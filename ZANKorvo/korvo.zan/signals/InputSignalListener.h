#pragma once
// Moves input signals into the engine. In every pre-collide event it takes
// every signal out of the input queue, expands robot input signals into the
// signals of the robot's own inputs (applied after the directly queued
// ones), and sets the engine quantity each signal's target stands for: a
// motor's speed or effort, a spring's rest position, an engine's throttle, a
// drive-train torque load, a one-dimensional motor's velocity, or a vacuum
// gripper's pump. Engine objects are found by the names the mapping gave
// them; a signal whose engine object is missing has no effect, and a value
// that is not a finite number is refused with a warning (AcceptSignalValue).

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "korvo.zan/signals/ClassMemo.h"
#include "zan/ElementaryConstraint.h"
#include "zan/LockController.h"
#include "zan/TargetSpeedController.h"
#include "zan/ref_ptr.h"
#include "zanPowerLine/PowerLine.h"
#include "zanSDK/Assembly.h"
#include "zanSDK/StepEventListener.h"

namespace Korvo::Core {
class Object;
}
namespace Korvo::Physics::Interactions {
class Interaction1DOF;
}
namespace Korvo::Physics::Signals {
class BoolInputSignal;
class Input;
class InputSignal;
class RealInputSignal;
}  // namespace Korvo::Physics::Signals

namespace KorvoZan {

class InputSignalListener : public zanSDK::StepEventListener {
public:
    // Add the listener at this priority.
    static constexpr int RECOMMENDED_PRIO = 99;
    // A pre-collide listener that sends signals for the current step runs at
    // this priority or higher.
    static constexpr int SEND_SIGNAL_PRIO = 100;

    // `assembly` is the assembly a load returned; not null. Its controllers
    // are indexed now: those disabled, added or named later are never found.
    explicit InputSignalListener(zanSDK::Assembly* assembly);

    // Signals queued before the listener was added would reach the wrong
    // step: they are dropped with a warning.
    void addNotification() override;
    void preCollide(const zan::TimeStamp& time) override;

    // Indexes the enabled, named controllers of every constraint below
    // `assembly`, nested assemblies first; the first of a name wins.
    void findAllSecondaryConstraints(const zanSDK::Assembly& assembly);

protected:
    ~InputSignalListener() override;

private:
    // What a signal does follows from its own class and its target's class
    // alone, so both are worked out once per class (ClassMemo).
    enum class Action {
        None,
        LinearVelocity,
        RotationalVelocity,
        TorqueMotor,
        ForceMotor,
        TorsionSpring,
        LinearSpring,
        Throttle,
        TorqueLoad,
        Velocity1D,
    };
    struct TargetClass {
        Action real = Action::None;   // what a real-valued signal does
        bool vacuum_gripper = false;  // a gripper state input, for truth-valued signals
        bool robot = false;           // a robot input, whose signals are expanded
    };
    struct SignalClass {
        bool real = false;
        bool flag = false;
    };
    const TargetClass& classOf(const Korvo::Physics::Signals::Input& target);
    const SignalClass& classOf(const Korvo::Physics::Signals::InputSignal& signal);
    void appendRobotExpansions(std::vector<std::shared_ptr<Korvo::Physics::Signals::InputSignal>>& signals);
    void applyReal(const Korvo::Physics::Signals::RealInputSignal& signal);
    void applyBool(const Korvo::Physics::Signals::BoolInputSignal& signal);
    void setSpeed(const Korvo::Core::Object* motor, double value);
    void setRestPosition(const Korvo::Core::Object* spring, double value);
    void applyEffort(const Korvo::Physics::Interactions::Interaction1DOF* motor, double value);
    void applyTorqueLoad(const Korvo::Physics::Interactions::Interaction1DOF* motor, double value);
    void applyTargetVelocity(const Korvo::Core::Object* motor, double value);
    // An indexed controller, with what it is as each class of controller
    // that signals set, found once when it is indexed.
    struct IndexedController {
        zan::ElementaryConstraintRef controller;
        zan::TargetSpeedController* speed;
        zan::LockController* lock;
    };
    // The indexed controller named like the model interaction, or null.
    const IndexedController* controllerOf(const Korvo::Core::Object* interaction) const;
    // The power line's unit named like the model object, as Unit.
    template <typename Unit>
    Unit* unitOf(const Korvo::Core::Object* object) const;

    zanSDK::AssemblyRef assembly;
    zanPowerLine::PowerLineRef power_line;
    std::unordered_map<std::string, IndexedController> secondary_constraints;
    // Found on meeting a class first.
    Internal::ClassMemo<TargetClass> target_classes;
    Internal::ClassMemo<SignalClass> signal_classes;
};

using InputSignalListenerRef = zan::ref_ptr<InputSignalListener>;

}  // namespace KorvoZan
