// Motors, ranges and springs as one-degree-of-freedom controllers of a
// joint, and the lookups that find the joint's mate and angle.

#include <algorithm>
#include <limits>

#include "bundles/Physics/Physics.h"
#include "bundles/Physics3D/Physics3D.h"
#include "korvo.zan/mapping/JointRegularization.h"
#include "korvo.zan/mapping/KorvoToZanMapper.h"
#include "zan/LockController.h"
#include "zan/RangeController.h"
#include "zan/TargetSpeedController.h"

namespace KorvoZan {

namespace {

namespace Interactions = Korvo::Physics3D::Interactions;

// Shared by velocity motors and ranges. Both bounds pass through mapLimit, just as range positions
// do, while enableEffortMotor hands its clamped effort on directly.
void setEffortRange(zan::ElementaryConstraint& controller, const Korvo::Physics::Interactions::Interaction1DOF& dof) {
    controller.setForceRange(KorvoToZanMapper::mapLimit(dof.min_effort()), KorvoToZanMapper::mapLimit(dof.max_effort()),
                             0);
}

// Drives at zero speed with exactly the default effort, clamped to the
// effort bounds (the lower bound wins when they cross).
void enableEffortMotor(zan::TargetSpeedController& controller, const Korvo::Physics::Interactions::Interaction1DOF& motor,
                       double effort) {
    // So small a compliance makes the zero-speed row almost rigid, which leaves the force range
    // set below to decide what the motor exerts.
    controller.setCompliance(1e-16);
    // A disabled motor stays disabled, like every other controller.
    controller.setEnable(motor.enabled());
    controller.setSpeed(0);
    // The upper bound is applied first and the lower one last, and that order decides crossed
    // bounds: effort 5 with a minimum of 10 and a maximum of 3 becomes 3, then 10.
    if (effort > motor.max_effort()) {
        effort = motor.max_effort();
    }
    if (effort < motor.min_effort()) {
        effort = motor.min_effort();
    }
    // Equal ends leave the solver a single admissible effort. A default of 50 with a maximum of 20
    // gives the range 20 to 20.
    controller.setForceRange(effort, effort, 0);
    controller.setName(KorvoToZanMapper::mapName(motor.getName()));
}

}  // namespace

// Looks up candidates by the first charge and returns the first other mate that agrees on the
// count and on the second charge. The second charge is compared by position, so the order in which
// a mate lists its charges matters. Null means no such mate, or an interaction with no charges or
// more than two.
std::shared_ptr<Interactions::Mate> KorvoToZanMapper::findMateWithSameCharges(
    const std::shared_ptr<Korvo::Physics::Interactions::Interaction>& interaction) const {
    if (!interaction) {
        return nullptr;
    }
    const auto charges = interaction->charges();
    if (charges.empty() || charges.size() > 2) {
        return nullptr;
    }
    for (const auto& mate : charge_to_mate.find(charges.front().get())) {
        // The interaction may itself be a mate in the index, and it must not be returned as its
        // own match. Both sides are compared as pointers to the common base.
        if (static_cast<const Korvo::Core::Object*>(mate.get()) == interaction.get()) {
            continue;
        }
        const auto mateCharges = mate->charges();
        // Equal counts also make index 1 below valid for both lists.
        if (mateCharges.size() != charges.size()) {
            continue;
        }
        // With a single charge the lookup has already settled the match, and the short circuit
        // keeps index 1 from being read.
        if (charges.size() == 1 || static_cast<const Korvo::Physics::Charges::Charge*>(mateCharges[1].get()) ==
                                       charges[1].get()) {
            return mate;
        }
    }
    return nullptr;
}

// Returns the first angle of the type in the pair's own order, passing over empty entries. Callers
// have to handle null.
zan::AngleRef KorvoToZanMapper::findAngleOfType(zan::AttachmentPair& pair, zan::Angle::Type type) {
    for (const auto& angle : pair.getAngles()) {
        if (angle && angle->getType() == type) {
            return angle;
        }
    }
    return nullptr;
}

void KorvoToZanMapper::enableVelocityMotorInteraction(zan::TargetSpeedController& controller,
                                                      const Interactions::VelocityMotor& motor) {
    // Keeps the compliance finite: a gain of 4 gives 0.25, while 1e-310 has an infinite inverse
    // and gets this value instead.
    constexpr double largest = std::numeric_limits<double>::max();
    // A gain of 0 or less, or one so small that its inverse overflows,
    // stands for an infinitely soft motor.
    const double compliance = motor.gain() > 0 ? std::min(1.0 / motor.gain(), largest) : largest;
    controller.setCompliance(compliance);
    controller.setEnable(motor.enabled());
    controller.setSpeed(motor.desired_speed());
    // The zero-speed damping and deformation are read only when the motor is to hold like a spring
    // at rest; the compliance stays the one derived from the gain.
    if (motor.zero_speed_as_spring()) {
        controller.setLockedAtZeroSpeed(true);
        Internal::setRelaxationTime(controller, 0, motor.zero_speed_spring_damping(),
                                    motor.zero_speed_spring_deformation());
    }
    setEffortRange(controller, motor);
    controller.setName(mapName(motor.getName()));
}

// The two overloads differ only in which member supplies the default effort; the shared helper
// does the rest.
void KorvoToZanMapper::enableEffortMotorInteraction(zan::TargetSpeedController& controller,
                                                    const Interactions::TorqueMotor& motor) {
    enableEffortMotor(controller, motor, motor.default_torque());
}

void KorvoToZanMapper::enableEffortMotorInteraction(zan::TargetSpeedController& controller,
                                                    const Interactions::ForceMotor& motor) {
    enableEffortMotor(controller, motor, motor.default_force());
}

void KorvoToZanMapper::enableRangeInteraction(zan::RangeController& controller,
                                              const Interactions::RangeInteraction1DOF& range) {
    controller.setEnable(range.enabled());
    Internal::setRelaxationTime(controller, 0, range.damping(), range.deformation());
    Internal::setCompliance(controller, 0, range.deformation());
    // The ends may be given in either order: start 2 and end -1 become the range -1 to 2.
    const double lower = std::min(range.start(), range.end());
    const double upper = std::max(range.start(), range.end());
    controller.setRange(mapLimit(lower), mapLimit(upper));
    setEffortRange(controller, range);
    controller.setName(mapName(range.getName()));
}

void KorvoToZanMapper::setSpringPositionOrAngle(zan::LockController& controller,
                                                const Interactions::TorsionSpring& spring) {
    controller.setPosition(spring.angle());
}

void KorvoToZanMapper::setSpringPositionOrAngle(zan::LockController& controller,
                                                const Interactions::LinearSpring& spring) {
    controller.setPosition(spring.position());
}

}  // namespace KorvoZan
