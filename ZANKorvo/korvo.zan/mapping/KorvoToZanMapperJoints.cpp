// Mates as engine joints: one generic builder places the joint between the
// bodies of the interaction's two connectors; one mapper per mate kind and
// form records, regularizes, names and adds friction to it (a joint with
// slack turns with the friction of the joint without).

#include <type_traits>

#include <fmt/format.h>

#include <spdlog/spdlog.h>

#include "bundles/Physics/Physics.h"
#include "bundles/Physics3D/Physics3D.h"
#include "korvo.zan/mapping/AnnotationValues.h"
#include "korvo.zan/mapping/JointKindOf.h"
#include "korvo.zan/mapping/JointRegularization.h"
#include "korvo.zan/mapping/KorvoToZanMapper.h"
#include "korvo.zan/signals/OutputSignalListener.h"
#include "korvo.zan/SolveTypeWords.h"
#include "korvo.zan/ZANKorvoError.h"
#include "zan/JointKindClasses.h"

namespace KorvoZan {

namespace {

namespace Charges = Korvo::Physics3D::Charges;
namespace Interactions = Korvo::Physics3D::Interactions;
namespace Slack = Korvo::Physics3D::Interactions::Slack;

// The solve type that a single string "zan_solve_type" annotation names;
// none for any other text, value or count. A word the table does not hold
// (a misspelling, the word in lower case) is warned of, as the joint then
// keeps the engine's default.
std::optional<zan::Constraint::SolveType> annotatedSolveType(const Korvo::Core::Object& interaction) {
    auto word = Internal::singleStringAnnotation(interaction, "zan_solve_type");
    if (!word) {
        return std::nullopt;
    }
    auto type = Internal::solveTypeOfWord(Internal::kJointSolveTypeWords, *word);
    if (!type) {
        SPDLOG_WARN("ZAN solve type annotation of {} keeps the engine's default, {} is not supported (use {})",
                    interaction.getName(), *word, Internal::solveTypeWordList(Internal::kJointSolveTypeWords));
    }
    return type;
}

double distanceOf(const std::shared_ptr<Korvo::Physics::Interactions::Slack::ConstantDistanceSlack>& slack) {
    return slack ? slack->distance() : 0.0;
}

double angleOf(const std::shared_ptr<Korvo::Physics::Interactions::Slack::ConstantAngleSlack>& slack) {
    return slack ? slack->angle() : 0.0;
}

// Free play along the normal, cross and (where the kind has it) main axis.
template <typename ConstantSlack>
zan::Vec3 slackDistances3(const ConstantSlack& slack) {
    return zan::Vec3(distanceOf(slack.along_normal()), distanceOf(slack.along_cross()), distanceOf(slack.along_main()));
}

template <typename ConstantSlack>
zan::Vec2 slackDistances2(const ConstantSlack& slack) {
    return zan::Vec2(distanceOf(slack.along_normal()), distanceOf(slack.along_cross()));
}

}  // namespace

// One side of a joint: a charge, the connector it is, the engine body it
// moves with and its attachment frame.
struct KorvoToZanMapper::JointSide {
    std::shared_ptr<Korvo::Physics::Charges::Charge> charge;
    std::shared_ptr<Charges::MateConnector> connector;
    zan::RigidBodyRef body;
    zan::ref_ptr<zan::Frame> frame;
    bool redirected = false;
};

KorvoToZanMapper::JointSide KorvoToZanMapper::jointSide(
    const std::vector<std::shared_ptr<Korvo::Physics::Charges::Charge>>& charges, std::size_t index) const {
    JointSide side;
    if (index >= charges.size()) {
        return side;
    }
    side.charge = charges[index];
    side.connector = std::dynamic_pointer_cast<Charges::MateConnector>(side.charge);
    if (!side.connector) {
        return side;
    }
    side.body = object_to_rigid_body.find(side.connector->getOwner());
    if (auto redirected = std::dynamic_pointer_cast<Charges::RedirectedMateConnector>(side.connector)) {
        side.redirected = true;
        side.body = object_to_rigid_body.find(redirected->redirected_parent());
    }
    return side;
}

bool KorvoToZanMapper::checkJointSides(const Korvo::Physics::Interactions::Interaction& interaction,
                                       const JointSide& first, const JointSide& second) {
    for (const JointSide* side : {&first, &second}) {
        if (!side->connector) {
            continue;
        }
        const Charges::MateConnector& connector = *side->connector;
        if (!checkFinite(connector, "position", connector.position()) ||
            !checkDirection(connector, "main_axis", connector.main_axis()) ||
            !checkFinite(connector, "normal", connector.normal())) {
            return false;
        }
        // A connector on a rigid body that has no engine body would hold the
        // joint to the world instead.
        auto owner = connector.getOwner();
        if (!side->body && !side->redirected && std::dynamic_pointer_cast<Korvo::Physics3D::Bodies::RigidBody>(owner)) {
            reportValue(ZANKorvoError::ConnectorBodyNotMapped, interaction, "charges",
                        fmt::format("[..., {}, ...] (on {})", connector.getName(), owner->getName()));
            return false;
        }
    }
    if (first.body && first.body == second.body) {
        reportValue(ZANKorvoError::JointOnOneBody, interaction, "charges",
                    fmt::format("[{}, {}] (both on {})", first.connector->getName(), second.connector->getName(),
                                first.body->getName().str()));
        return false;
    }
    return true;
}

// The world connector has no place of its own: a joint to it holds the
// other side where the snapping left it, which turned and slid that side by
// the joint's initial values about and along the connector's main axis
// (the other way on the first charge's side). The world side stands where
// the other side was before, so that the joint starts at its initial values.
void KorvoToZanMapper::placeWorldSide(const Korvo::Physics::Interactions::Interaction& interaction,
                                      const JointSide& world, const JointSide& other) {
    if (!world.frame || !other.frame || !isWorld(world.connector) || isWorld(other.connector)) {
        return;
    }
    double angle = 0.0;
    double distance = 0.0;
    if (auto* hinge = dynamic_cast<const Interactions::Hinge*>(&interaction)) {
        angle = hinge->initial_angle();
    } else if (auto* prismatic = dynamic_cast<const Interactions::Prismatic*>(&interaction)) {
        distance = prismatic->initial_position();
    } else if (auto* cylindrical = dynamic_cast<const Interactions::Cylindrical*>(&interaction)) {
        angle = cylindrical->initial_angle();
        distance = cylindrical->initial_position();
    }
    const auto charges = interaction.charges();
    const double sign = !charges.empty() && charges[0] == other.charge ? -1.0 : 1.0;
    const zan::AffineMatrix4x4 back(zan::Quat(-sign * angle, zan::Vec3(0, 0, 1)), zan::Vec3(0, 0, -sign * distance));
    // The other side's frame is given in its body's coordinates.
    const zan::AffineMatrix4x4 placed =
        other.body ? other.frame->getMatrix() * other.body->getFrame()->getMatrix() : other.frame->getMatrix();
    world.frame->setMatrix(back * placed);
}

template <typename JointRef, typename Joint>
JointRef KorvoToZanMapper::mapInteraction(const std::shared_ptr<Korvo::Physics::Interactions::Interaction>& interaction,
                                          const std::string& key, const Korvo::Physics3D::System& system) {
    const auto charges = interaction->charges();
    JointSide first = jointSide(charges, 0);
    JointSide second = jointSide(charges, 1);
    if (first.charge) {
        if (auto mate = std::dynamic_pointer_cast<Interactions::Mate>(interaction)) {
            charge_to_mate.insert(first.charge, mate);
        }
    }
    if (!first.body && !second.body && !first.redirected && !second.redirected) {
        reportErrorFromKey(key, ZANKorvoError::MissingRigidBodyConnector, system);
    }
    if (!checkJointSides(*interaction, first, second)) {
        return nullptr;
    }
    for (JointSide* side : {&first, &second}) {
        if (side->connector) {
            side->frame = mapMateConnector(side->connector);
        }
    }
    placeWorldSide(*interaction, first, second);
    placeWorldSide(*interaction, second, first);
    for (JointSide* side : {&first, &second}) {
        if (side->body) {
            debugRenderFrame(*side->body, *side->frame, false);
        }
    }
    // With two connectors the second side is the joint's first attachment,
    // with two bodies or one, so that the joint's angle is always the second
    // charge's turn (or travel) relative to the first's, as the snapping
    // places it; a side without a body is the world side. A lone connector
    // is the first attachment itself, so that the angle follows its body.
    JointRef joint = second.connector
                         ? new Joint(second.body.get(), second.frame.get(), first.body.get(), first.frame.get())
                         : new Joint(first.body.get(), first.frame.get(), nullptr, nullptr);
    joint->setEnable(interaction->enabled());
    if (auto solveType = annotatedSolveType(*interaction)) {
        joint->setSolveType(*solveType);
    }
    return joint;
}

template zan::HingeRef KorvoToZanMapper::mapInteraction<zan::HingeRef, zan::Hinge>(
    const std::shared_ptr<Korvo::Physics::Interactions::Interaction>&, const std::string&,
    const Korvo::Physics3D::System&);
template zan::PrismaticRef KorvoToZanMapper::mapInteraction<zan::PrismaticRef, zan::Prismatic>(
    const std::shared_ptr<Korvo::Physics::Interactions::Interaction>&, const std::string&,
    const Korvo::Physics3D::System&);

template <typename Joint, typename Mate>
zan::ref_ptr<Joint> KorvoToZanMapper::mateJoint(const std::shared_ptr<Mate>& mate, const std::string& key,
                                                const Korvo::Physics3D::System& system) {
    if constexpr (std::is_same_v<Mate, Interactions::Hinge>) {
        if (!checkFinite(*mate, "initial_angle", mate->initial_angle())) {
            return nullptr;
        }
    }
    if (!checkElasticity(mate->deformation()) || !checkElasticity(mate->damping())) {
        return nullptr;
    }
    auto joint = mapInteraction<zan::ref_ptr<Joint>, Joint>(mate, key, system);
    if (!joint) {
        return nullptr;
    }
    // A joint of no free axis is recorded by no mate: no motor, range or
    // spring acts on it.
    constexpr int dof = Internal::JointKindOf<Mate>::dof;
    if constexpr (dof == 1) {
        mate_to_constraint_1dof.insert(mate, joint);
    } else if constexpr (dof == 2) {
        mate_to_constraint_2dof.insert(mate, joint);
    }
    joint->setName(mapName(mate->getName()));
    return joint;
}

zan::HingeRef KorvoToZanMapper::mapHinge(const std::shared_ptr<Interactions::Hinge>& hinge, const std::string& key,
                                         const Korvo::Physics3D::System& system) {
    auto joint = mateJoint<zan::Hinge>(hinge, key, system);
    if (!joint) {
        return nullptr;
    }
    Internal::setHingeRegularization(member_lists.classAnswers(), *joint, hinge);
    mapHingeFriction(*joint, hinge);
    return joint;
}

zan::ref_ptr<zan::SlackHingeJoint> KorvoToZanMapper::mapSlackHinge(const std::shared_ptr<Interactions::Hinge>& hinge,
                                                                   const std::string& key,
                                                                   const Korvo::Physics3D::System& system) {
    auto slack = std::dynamic_pointer_cast<Slack::ConstantHingeSlack>(hinge->slack());
    auto joint = mateJoint<zan::SlackHingeJoint>(hinge, key, system);
    if (!joint) {
        return nullptr;
    }
    joint->setSlackParameters(slackDistances3(*slack), angleOf(slack->around_all_axes()));
    Internal::setHingeRegularization(member_lists.classAnswers(), *joint, hinge);
    mapHingeFriction(*joint, hinge);
    return joint;
}

zan::PrismaticRef KorvoToZanMapper::mapPrismatic(const std::shared_ptr<Interactions::Prismatic>& prismatic,
                                                 const std::string& key, const Korvo::Physics3D::System& system) {
    auto joint = mateJoint<zan::Prismatic>(prismatic, key, system);
    if (!joint) {
        return nullptr;
    }
    Internal::setPrismaticRegularization(member_lists.classAnswers(), *joint, *prismatic);
    mapPrismaticFriction(*joint, *prismatic);
    return joint;
}

zan::ref_ptr<zan::SlackPrismaticJoint> KorvoToZanMapper::mapSlackPrismatic(
    const std::shared_ptr<Interactions::Prismatic>& prismatic, const std::string& key,
    const Korvo::Physics3D::System& system) {
    auto slack = std::dynamic_pointer_cast<Slack::ConstantPrismaticSlack>(prismatic->slack());
    auto joint = mateJoint<zan::SlackPrismaticJoint>(prismatic, key, system);
    if (!joint) {
        return nullptr;
    }
    joint->setSlackParameters(slackDistances2(*slack), angleOf(slack->around_all_axes()));
    Internal::setPrismaticRegularization(member_lists.classAnswers(), *joint, *prismatic);
    mapPrismaticFriction(*joint, *prismatic);
    return joint;
}

zan::CylindricalJointRef KorvoToZanMapper::mapCylindrical(const std::shared_ptr<Interactions::Cylindrical>& cylindrical,
                                                          const std::string& key,
                                                          const Korvo::Physics3D::System& system) {
    auto joint = mateJoint<zan::CylindricalJoint>(cylindrical, key, system);
    if (!joint) {
        return nullptr;
    }
    Internal::setCylindricalRegularization(member_lists.classAnswers(), *joint, cylindrical);
    mapCylindricalFriction(*joint, cylindrical);
    return joint;
}

zan::ref_ptr<zan::SlackCylindricalJoint> KorvoToZanMapper::mapSlackCylindrical(
    const std::shared_ptr<Interactions::Cylindrical>& cylindrical, const std::string& key,
    const Korvo::Physics3D::System& system) {
    auto slack = std::dynamic_pointer_cast<Slack::ConstantCylindricalSlack>(cylindrical->slack());
    auto joint = mateJoint<zan::SlackCylindricalJoint>(cylindrical, key, system);
    if (!joint) {
        return nullptr;
    }
    joint->setSlackParameters(slackDistances2(*slack), angleOf(slack->around_all_axes()));
    Internal::setCylindricalRegularization(member_lists.classAnswers(), *joint, cylindrical);
    mapCylindricalFriction(*joint, cylindrical);
    return joint;
}

zan::LockJointRef KorvoToZanMapper::mapLock(const std::shared_ptr<Interactions::Lock>& lock, const std::string& key,
                                            const Korvo::Physics3D::System& system) {
    auto joint = mateJoint<zan::LockJoint>(lock, key, system);
    if (!joint) {
        return nullptr;
    }
    Internal::setLockRegularization(member_lists.classAnswers(), *joint, *lock);
    return joint;
}

zan::ref_ptr<zan::SlackLockJoint> KorvoToZanMapper::mapSlackLock(const std::shared_ptr<Interactions::Lock>& lock,
                                                                 const std::string& key,
                                                                 const Korvo::Physics3D::System& system) {
    auto slack = std::dynamic_pointer_cast<Slack::ConstantLockSlack>(lock->slack());
    auto joint = mateJoint<zan::SlackLockJoint>(lock, key, system);
    if (!joint) {
        return nullptr;
    }
    joint->setSlackParameters(slackDistances3(*slack), angleOf(slack->around_all_axes()));
    Internal::setLockRegularization(member_lists.classAnswers(), *joint, *lock);
    return joint;
}

}  // namespace KorvoZan
