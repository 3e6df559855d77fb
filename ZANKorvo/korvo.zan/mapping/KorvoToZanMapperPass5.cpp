// Pass 5: motors, ranges and springs onto the joints of the mates that join
// the same charges. The first interaction to reach one of a joint's own
// controllers takes it; each later one becomes a secondary controller on
// the joint's angle. An interaction that no usable mate joins gets a joint
// of its own whose own rows carry no force. Physics1D velocity motors
// become velocity constraints on their power-line units.

#include <cmath>
#include <string>
#include <type_traits>
#include <utility>

#include <spdlog/spdlog.h>

#include "bundles/Math/Math.h"
#include "bundles/Physics1D/Physics1D.h"
#include "bundles/Physics3D/Physics3D.h"
#include "korvo.zan/mapping/JointRegularization.h"
#include "korvo.zan/mapping/MapperMemberWalk.h"
#include "korvo.zan/ZANKorvoError.h"
#include "zan/ConstraintAngleBasedData.h"
#include "zan/Hinge.h"
#include "zan/Prismatic.h"

namespace KorvoZan {

namespace {

namespace Interactions = Korvo::Physics3D::Interactions;
using Korvo::Physics3D::System;
using DOF = zan::Constraint2DOF::DOF;

// Which of a joint's own controllers an interaction kind takes.
struct MotorSlot {
    using Controller = zan::TargetSpeedController;
    static Controller* of(zan::Constraint1DOF& joint) { return joint.getMotor1D(); }
    // The freedom matters only for a two-freedom joint. Rotational kinds pass SECOND and
    // translational kinds pass FIRST, as set in mapSystemPass5.
    static Controller* of(zan::Constraint2DOF& joint, DOF dof) { return joint.getMotor1D(dof); }
};

// Ranges have a slot apart from motors and springs, so a motor and a range on one joint do not
// compete for a controller.
struct RangeSlot {
    using Controller = zan::RangeController;
    static Controller* of(zan::Constraint1DOF& joint) { return joint.getRange1D(); }
    static Controller* of(zan::Constraint2DOF& joint, DOF dof) { return joint.getRange1D(dof); }
};

// Springs use the lock controller: enableSpringInteraction gives it a compliance and a rest
// position, so it pulls towards that position softly instead of holding it rigidly.
struct LockSlot {
    using Controller = zan::LockController;
    static Controller* of(zan::Constraint1DOF& joint) { return joint.getLock1D(); }
    static Controller* of(zan::Constraint2DOF& joint, DOF dof) { return joint.getLock1D(dof); }
};

// A new controller of the interaction's kind on the joint's first angle of
// the type, added to the joint under the interaction's name and set up by
// `enable`. Without such an angle the interaction is dropped with an
// error-level record in the name of the append operation.
template <typename Controller, typename Interaction, typename Enable>
void appendSecondary(zan::Constraint& joint, zan::Angle::Type type, const Interaction& interaction,
                     const char* operation, Enable&& enable) {
    // The angle is looked up on the joint's own attachment pair, so the new controller measures
    // the motion of the same two frames as the joint does.
    zan::AttachmentPair* pair = joint.getAttachmentPair();
    zan::AngleRef angle = KorvoToZanMapper::findAngleOfType(*pair, type);
    if (!angle) {
        spdlog::default_logger_raw()->log(spdlog::source_loc{__FILE__, __LINE__, operation}, spdlog::level::err,
                                          "Missing zan::Angle for {}", interaction.getName());
        return;
    }
    zan::ref_ptr<Controller> controller = new Controller(zan::ConstraintAngleBasedData(pair, angle.get()));
    // The joint gets the controller before `enable` sets its values. The name of the interaction
    // is the key under which the joint lists it.
    joint.addSecondaryConstraint(KorvoToZanMapper::mapName(interaction.getName()), controller.get());
    enable(*controller);
}

}  // namespace

// The order of the loops decides who gets a joint's own controller when two interactions of one
// slot compete. If a hinge has both a RotationalVelocityMotor and a TorqueMotor in this system,
// the velocity motor comes first and takes the motor slot, and the torque motor becomes secondary.
// Interactions in member systems come before both. Ranges and springs use other slots, so their
// place after the motors does not cost them a controller.
void KorvoToZanMapper::mapSystemPass5(const std::shared_ptr<System>& system, const zanSDK::AssemblyRef& assembly) {
    forEachMemberSystem(*system, [&](const std::shared_ptr<System>& member, const zanSDK::AssemblyRef& memberAssembly) {
        mapSystemPass5(member, memberAssembly);
    });
    const auto rotational = zan::Angle::ROTATIONAL;
    const auto translational = zan::Angle::TRANSLATIONAL;
    // Each call fixes four things together: the engine joint to build if no mate is usable, the
    // mate type that counts as a direct match, the freedom to use on a cylindrical joint, and the
    // angle type for a secondary controller. Rotational kinds go with Hinge and SECOND,
    // translational ones with Prismatic and FIRST; a mixed set would drive the wrong motion.
    forEachEntry<Interactions::RotationalVelocityMotor>(*system, [&](const std::string& key, const auto& motor) {
        mapMotor<zan::Hinge, Interactions::Hinge>(motor, assembly, DOF::SECOND, rotational, key, *system);
    });
    forEachEntry<Interactions::TorqueMotor>(*system, [&](const std::string& key, const auto& motor) {
        mapMotor<zan::Hinge, Interactions::Hinge>(motor, assembly, DOF::SECOND, rotational, key, *system);
    });
    forEachEntry<Korvo::Physics1D::Interactions::RotationalVelocityMotor>(
        *system, [&](const std::string&, const auto& motor) {
            // These motors do not pass through attachToJoint, as they act on units and not on a
            // mate's joint. The constraint goes into this system's assembly, and a null result
            // adds nothing.
            if (auto constraint = map1DRotationalVelocityMotor(*motor)) {
                assembly->add(constraint.get());
            }
        });
    forEachEntry<Interactions::LinearVelocityMotor>(*system, [&](const std::string& key, const auto& motor) {
        mapMotor<zan::Prismatic, Interactions::Prismatic>(motor, assembly, DOF::FIRST, translational, key, *system);
    });
    forEachEntry<Interactions::ForceMotor>(*system, [&](const std::string& key, const auto& motor) {
        mapMotor<zan::Prismatic, Interactions::Prismatic>(motor, assembly, DOF::FIRST, translational, key, *system);
    });
    forEachEntry<Interactions::RotationalRange>(*system, [&](const std::string& key, const auto& range) {
        mapRange<zan::Hinge, Interactions::Hinge>(range, assembly, DOF::SECOND, rotational, key, *system);
    });
    forEachEntry<Interactions::LinearRange>(*system, [&](const std::string& key, const auto& range) {
        mapRange<zan::Prismatic, Interactions::Prismatic>(range, assembly, DOF::FIRST, translational, key, *system);
    });
    forEachEntry<Interactions::TorsionSpring>(*system, [&](const std::string& key, const auto& spring) {
        mapSpring<zan::Hinge, Interactions::Hinge>(spring, assembly, DOF::SECOND, rotational, key, *system);
    });
    forEachEntry<Interactions::LinearSpring>(*system, [&](const std::string& key, const auto& spring) {
        mapSpring<zan::Prismatic, Interactions::Prismatic>(spring, assembly, DOF::FIRST, translational, key, *system);
    });
}

// Used for motors, ranges and springs alike, which is why the two ends are read by name from the
// common base type. Only NaN is refused, and the first one found ends the check with one report.
bool KorvoToZanMapper::checkEfforts(const Korvo::Physics::Interactions::Interaction1DOF& interaction) {
    // An infinite end leaves the effort open; no end may be missing.
    for (const char* member : {"min_effort", "max_effort"}) {
        const double effort = interaction.getNumber(member);
        if (std::isnan(effort)) {
            reportValue(ZANKorvoError::ValueNotFinite, interaction, member, "nan");
            return false;
        }
    }
    return true;
}

bool KorvoToZanMapper::checkRangeEnds(const Interactions::RangeInteraction1DOF& range) {
    // An infinite end leaves the range open. A start at infinity or an end at
    // minus infinity leaves it no position at all: the engine would fail
    // every step of the joint.
    const std::pair<const char*, double> closed[] = {{"start", HUGE_VAL}, {"end", -HUGE_VAL}};
    // Each end is paired with the one infinity that empties the range. A start of -inf with an end
    // of 5 passes and means no lower limit, while a start of +inf is refused.
    for (const auto& [member, emptying] : closed) {
        const double end = range.getNumber(member);
        // NaN has to be tested by itself, because it compares unequal to everything and would slip
        // past the comparison below.
        if (std::isnan(end)) {
            reportValue(ZANKorvoError::ValueNotFinite, range, member, "nan");
            return false;
        }
        if (end == emptying) {
            reportValue(ZANKorvoError::ValueOutOfRange, range, member,
                        std::string(end > 0 ? "inf" : "-inf") + " (no position would lie within the range)");
            return false;
        }
    }
    return true;
}

// The type of the motor selects the checks at compile time, because the members read here differ
// by type. A motor that is neither a velocity nor a torque motor must offer default_force(), or
// the template does not compile.
template <typename Motor>
bool KorvoToZanMapper::checkMotor(const Motor& motor) {
    if (!checkEfforts(motor)) {
        return false;
    }
    if constexpr (std::is_base_of_v<Interactions::VelocityMotor, Motor>) {
        // A gain of 0 or below makes the motor as soft as can be.
        if (std::isnan(motor.gain())) {
            reportValue(ZANKorvoError::ValueNotFinite, motor, "gain", "nan");
            return false;
        }
        // The chain stops at the first value that fails, so the later ones are not looked at for
        // that motor.
        return checkSpeed(motor, "desired_speed", motor.desired_speed()) &&
               checkElasticity(motor.zero_speed_spring_deformation()) &&
               checkElasticity(motor.zero_speed_spring_damping());
    } else if constexpr (std::is_base_of_v<Interactions::TorqueMotor, Motor>) {
        return checkFinite(motor, "default_torque", motor.default_torque());
    } else {
        return checkFinite(motor, "default_force", motor.default_force());
    }
}

// Builds two ways of applying the motor and lets attachToJoint choose: `enable` sets up a
// controller that already exists, `append` makes a secondary one. Both end in the same enable
// function, so a motor gets the same settings by either way.
template <typename Joint, typename Mate, typename Motor>
void KorvoToZanMapper::mapMotor(const std::shared_ptr<Motor>& motor, const zanSDK::AssemblyRef& assembly, DOF dof,
                                zan::Angle::Type angleType, const std::string& key, const System& system) {
    // The check comes before any joint is looked up, so a refused motor does not use up the
    // joint's motor controller.
    if (!checkMotor(*motor)) {
        return;
    }
    auto enable = [&](zan::TargetSpeedController& controller) {
        if constexpr (std::is_base_of_v<Interactions::VelocityMotor, Motor>) {
            enableVelocityMotorInteraction(controller, *motor);
        } else {
            enableEffortMotorInteraction(controller, *motor);
        }
    };
    auto append = [&](zan::Constraint& joint) {
        if constexpr (std::is_base_of_v<Interactions::VelocityMotor, Motor>) {
            appendVelocityMotorInteraction(joint, angleType, *motor);
        } else {
            appendEffortMotorInteraction(joint, angleType, *motor);
        }
    };
    attachToJoint<MotorSlot, Joint, Mate>(motor, assembly, dof, key, system, enable, append);
}

template <typename Joint, typename Mate>
void KorvoToZanMapper::mapRange(const std::shared_ptr<Interactions::RangeInteraction1DOF>& range,
                                const zanSDK::AssemblyRef& assembly, DOF dof, zan::Angle::Type angleType,
                                const std::string& key, const System& system) {
    // All values are checked before attachToJoint, which marks a controller as taken. A range
    // refused here therefore leaves the range controller free for the next one.
    if (!checkRangeEnds(*range) || !checkEfforts(*range) || !checkElasticity(range->deformation()) || !checkElasticity(range->damping())) {
        return;
    }
    attachToJoint<RangeSlot, Joint, Mate>(
        range, assembly, dof, key, system,
        [&](zan::RangeController& controller) { enableRangeInteraction(controller, *range); },
        [&](zan::Constraint& joint) { appendRangeInteraction(joint, angleType, *range); });
    // Drawing needs a debug path to be set and is done for rotational ranges only, as the figure
    // drawn is a sector.
    if (!debug_tnc_path.empty() && angleType == zan::Angle::ROTATIONAL) {
        drawRange(*range);
    }
}

template <typename Joint, typename Mate, typename Spring>
void KorvoToZanMapper::mapSpring(const std::shared_ptr<Spring>& spring, const zanSDK::AssemblyRef& assembly, DOF dof,
                                 zan::Angle::Type angleType, const std::string& key, const System& system) {
    // The rest value has a different member name in each spring type. The name is kept so that the
    // same string serves both to read the value and to name it in a report.
    const char* rest = std::is_same_v<Spring, Interactions::TorsionSpring> ? "angle" : "position";
    if (!checkEfforts(*spring) || !checkFinite(*spring, rest, spring->getNumber(rest)) ||
        !checkElasticity(spring->deformation()) || !checkElasticity(spring->damping())) {
        return;
    }
    attachToJoint<LockSlot, Joint, Mate>(
        spring, assembly, dof, key, system,
        [&](zan::LockController& controller) { enableSpringInteraction(controller, *spring); },
        [&](zan::Constraint& joint) { appendSpringInteraction(joint, angleType, *spring); });
}

// Picks one of three outcomes. A mate of type `Mate` offers its one-freedom joint, a cylindrical
// mate offers its two-freedom joint at `dof`, and anything else leads to a joint made for this
// interaction alone. On a mate's joint the interaction then takes the slot's controller if it is
// free, or is appended as a secondary one.
template <typename Slot, typename Joint, typename Mate, typename Interaction, typename Enable, typename Append>
void KorvoToZanMapper::attachToJoint(const std::shared_ptr<Interaction>& interaction,
                                     const zanSDK::AssemblyRef& assembly, DOF dof, const std::string& key,
                                     const System& system, Enable&& enable, Append&& append) {
    auto mate = findMateWithSameCharges(interaction);
    zan::ConstraintRef joint;
    typename Slot::Controller* controller = nullptr;
    // With no mate found, both casts give null and `joint` stays empty. The same happens with a
    // mate of some other type, which has no controller for this motion.
    if (std::dynamic_pointer_cast<Mate>(mate)) {
        // A mate of the right type may still have no joint in the table. The interaction then
        // falls through to a joint of its own.
        if (auto joint1 = mate_to_constraint_1dof.find(mate)) {
            joint = joint1;
            controller = Slot::of(*joint1);
        }
    } else if (std::dynamic_pointer_cast<Interactions::Cylindrical>(mate)) {
        // A cylindrical joint both turns and slides, so `dof` is needed to take the controller of
        // the right motion. A hinge motor, for example, gets the one for SECOND.
        if (auto joint2 = mate_to_constraint_2dof.find(mate)) {
            joint = joint2;
            controller = Slot::of(*joint2, dof);
        }
    }
    if (!joint) {
        // The template argument `Joint` fixes the kind: a hinge for rotational interactions, a
        // prismatic for translational ones.
        auto own = mapInteraction<zan::ref_ptr<Joint>, Joint>(interaction, key, system);
        if (!own) {
            return;  // refused and reported
        }
        // No mate joins these connectors, so the joint must not hold the
        // bodies together: a force range of (0, 0) on every row takes the
        // joint's own rows out, and only the interaction's controller acts
        // between the bodies.
        own->setForceRange(zan::RangeReal(0, 0));
        own->setName(mapName(interaction->getName()));
        // This joint is new, so its controller cannot have been taken and the set is not
        // consulted. The branch enters the joint in no table either, so a second interaction on
        // the same connectors does not find it through a mate and comes here again.
        enable(*Slot::of(*own));
        assembly->add(own.get());
        return;
    }
    // insert() reports true only for a controller not yet in the set, so this one call both tests
    // and claims it. With ranges 0 to 10 and -5 to 5 on one hinge, the first sets the joint's own
    // range controller and the second is appended. Overwriting the controller instead would lose
    // the first range.
    if (enabled_elementary_constraints.insert(controller).second) {
        enable(*controller);
    } else {
        append(*joint);
    }
}

// The string names the operation in the log record if the joint has no angle of the wanted type.
// The new controller is set up by the same function as a joint's own motor controller.
void KorvoToZanMapper::appendVelocityMotorInteraction(zan::Constraint& joint, zan::Angle::Type angleType,
                                                      const Interactions::VelocityMotor& motor) {
    appendSecondary<zan::TargetSpeedController>(
        joint, angleType, motor, "appendVelocityMotorInteraction",
        [&](auto& controller) { enableVelocityMotorInteraction(controller, motor); });
}

// Serves torque and force motors. They share the speed controller type with velocity motors and
// differ only in how it is set up.
template <typename Motor>
void KorvoToZanMapper::appendEffortMotorInteraction(zan::Constraint& joint, zan::Angle::Type angleType,
                                                    const Motor& motor) {
    appendSecondary<zan::TargetSpeedController>(
        joint, angleType, motor, "appendEffortMotorInteraction",
        [&](auto& controller) { enableEffortMotorInteraction(controller, motor); });
}

// Lets a joint carry more than one range: each extra one gets its own controller, so earlier
// limits stay in force.
void KorvoToZanMapper::appendRangeInteraction(zan::Constraint& joint, zan::Angle::Type angleType,
                                              const Interactions::RangeInteraction1DOF& range) {
    appendSecondary<zan::RangeController>(joint, angleType, range, "appendRangeInteraction",
                                          [&](auto& controller) { enableRangeInteraction(controller, range); });
}

// The spring type stays a template parameter because setting the rest value depends on whether it
// has an angle or a position.
template <typename Spring>
void KorvoToZanMapper::appendSpringInteraction(zan::Constraint& joint, zan::Angle::Type angleType,
                                               const Spring& spring) {
    appendSecondary<zan::LockController>(joint, angleType, spring, "appendSpringInteraction",
                                         [&](auto& controller) { enableSpringInteraction(controller, spring); });
}

// Serves both a joint's own lock controller and a secondary one, so it must set everything the
// spring defines and rely on no earlier state of the controller.
template <typename Spring>
void KorvoToZanMapper::enableSpringInteraction(zan::LockController& controller, const Spring& spring) {
    controller.setEnable(spring.enabled());
    // Damping reaches the controller as a relaxation time, which is worked out from damping and
    // deformation together. The compliance below uses the deformation alone, so a change of
    // deformation affects both.
    Internal::setRelaxationTime(controller, 0, spring.damping(), spring.deformation());
    Internal::setCompliance(controller, 0, spring.deformation());
    // The efforts may be infinite, which leaves that side unlimited; NaN was refused by
    // checkEfforts in mapSpring.
    controller.setForceRange(spring.min_effort(), spring.max_effort(), 0);
    setSpringPositionOrAngle(controller, spring);
    controller.setName(mapName(spring.getName()));
}

// A sensor geometry at the range's first connector, on that connector's
// body and in the simulation, on which the range's sector is drawn.
void KorvoToZanMapper::drawRange(const Interactions::RangeInteraction1DOF& range) {
    const auto charges = range.charges();
    // The empty test must come before charges[0]. A first charge that is no mate connector makes
    // the cast null, and nothing is drawn.
    auto connector = charges.empty() ? nullptr
                                     : std::dynamic_pointer_cast<Korvo::Physics3D::Charges::MateConnector>(charges[0]);
    if (!connector) {
        return;
    }
    zan::RigidBodyRef body = object_to_rigid_body.find(connector->getOwner());
    auto redirected = std::dynamic_pointer_cast<Korvo::Physics3D::Charges::RedirectedMateConnector>(connector);
    // The connector's owner is tried first. Only if it has no engine body, and the connector is a
    // redirected one, is the body of the redirected parent used.
    if (!body && redirected) {
        body = object_to_rigid_body.find(redirected->redirected_parent());
    }
    if (!body) {
        return;
    }
    zanCollide::GeometryRef geometry = new zanCollide::Geometry(zan::Name());
    // The geometry exists only to carry the drawing. With collisions off and the sensor flag set,
    // it does not push on other bodies.
    geometry->setEnableCollisions(false);
    geometry->setSensor(true, false);
    const auto frame =
        Korvo::Math::AffineTransform::fromAxes(connector->main_axis(), connector->normal(), connector->position());
    // The frame comes from the connector's main axis, normal and position, so the sector is drawn
    // about the axis that the range limits, starting from the connector's own directions.
    geometry->setLocalTransform(mapTransform(*frame));
    body->add(geometry.get(), false);
    simulation->add(geometry.get());
    debugRenderRange(geometry.get(), range.start(), range.end());
}

}  // namespace KorvoZan
