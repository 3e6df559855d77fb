// The scene export's joints: a model per hinge, prismatic, lock and
// cylindrical joint with a mate connector on each side, its enabled
// controllers as motors, springs and ranges of the root on the joint's own
// charges, and the softness of its rows as its damping and deformation.
// The engine writes compliance (an inverse stiffness) and damping (a
// relaxation time); the model takes stiffness = 1 / compliance and damping
// = relaxation time / compliance.

#include <string>
#include <string_view>

#include <spdlog/spdlog.h>

#include "korvo.nodes/Annotation.h"
#include "korvo.nodes/Array.h"
#include "korvo.nodes/Constant.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/MemberAccess.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.nodes/VarAssignment.h"
#include "korvo.zan/export/ExportNodes.h"
#include "korvo.zan/export/ZanToKorvoMapper.h"
#include "korvo.zan/JointAxisRows.h"
#include "korvo.zan/SolveTypeWords.h"
#include "zan/JointKindClasses.h"
#include "zan/LockController.h"
#include "zan/RangeController.h"
#include "zan/TargetSpeedController.h"

namespace KorvoZan {

namespace {

// q v q*, for q = (x, y, z, w).
zan::Vec3 rotated(const zan::Quat& q, const zan::Vec3& v) {
    // Expands the product to v + w t + u x t with t = 2 (u x v), which holds for a unit
    // quaternion. A quarter turn about z, q = (0, 0, 0.707, 0.707), takes v = (1, 0, 0) to t = (0,
    // 1.414, 0), then to (1, 0, 0) + (0, 1, 0) + (-1, 0, 0) = (0, 1, 0).
    const zan::Vec3 u(q.x(), q.y(), q.z());
    const zan::Vec3 t = (u ^ v) * 2.0;
    return v + t * q.w() + (u ^ t);
}

// Declares a model that extends the named interaction type. It is not yet part of the document;
// the caller appends it.
Korvo::ModelDeclPtr interactionModel(const Internal::ExportNodes& nodes, const std::string& name,
                                     const std::string& type) {
    return nodes.declaredModel(name, nodes.identifiers({"Physics3D", "Interactions", type}));
}

}  // namespace

// Writes one side of a joint as a mate connector in the model that owns it, and returns the
// expression by which the root refers to it: body.name, or this.name for a side without a body.
// The body's model must already be in models_by_name under the identifier that unique_ids gives.
Korvo::ExprPtr ZanToKorvoMapper::mapInteractionFrame(const std::string& name, const zan::Frame& frame,
                                                     const zan::ref_ptr<zan::RigidBody>& body) {
    const std::string owner = body ? unique_ids.lookupId(body->getUuid()) : root_model_name;
    exporting = owner + "." + name;
    // A frame on a body is the body's child. One without a body is read in
    // the exported assembly's frame, whatever its own parent: a joint's
    // world side holds world coordinates, an observer frame those of its
    // assembly.
    const zan::Quat rotation = body ? frame.getLocalRotate() : frame.getRotate() * root_frame->getRotate().conj();
    // The position follows the same choice as the rotation, so both are given in one frame. With
    // an unrotated root frame at (1, 0, 0), a world side at (3, 0, 0) is written as (2, 0, 0).
    const zan::Vec3 position =
        body ? frame.getLocalMatrix().getTranslate() : root_frame->transformPointToLocal(frame.getTranslate());
    // The connector carries its orientation as two axes instead of a quaternion. A frame without
    // rotation gives main_axis (0, 0, 1) and normal (1, 0, 0).
    const zan::Vec3 main_axis = rotated(rotation, zan::Vec3(0, 0, 1));
    // The normal is the frame's x axis, as the engine mapping and the
    // snapping read a connector; the joints' rows name their axes by it.
    const zan::Vec3 normal = rotated(rotation, zan::Vec3(1, 0, 0));
    auto connector = instanceMember(
        name, identifiers({"Physics3D", "Charges", "MateConnector"}),
        {realAssignment("position.x", position.x()), realAssignment("position.y", position.y()),
         realAssignment("position.z", position.z()), realAssignment("main_axis.x", main_axis.x()),
         realAssignment("main_axis.y", main_axis.y()), realAssignment("main_axis.z", main_axis.z()),
         realAssignment("normal.x", normal.x()), realAssignment("normal.y", normal.y()),
         realAssignment("normal.z", normal.z())});
    // If the owner has no model, the connector is dropped with a logged error, but the reference
    // to it is still returned and ends up in the joint's charges.
    auto model = models_by_name.find(owner);
    if (model != models_by_name.end()) {
        model->second->appendToMembers(connector);
        connector->setOwningModel(model->second);
    } else {
        SPDLOG_ERROR("Cannot find model for interaction {} with identifier {}", name, owner);
    }
    return Korvo::MemberAccess::create(Korvo::Constant::create(identifier(body ? owner : "this")), identifier(name));
}

// Writes what all joint kinds share: the two connectors, the joint's member in the root and its
// solve type. The returned member is what the controller mappings need to reach the joint's
// charges, so each joint mapping calls this first.
template <typename Joint>
Korvo::VarAssignPtr ZanToKorvoMapper::mapInteraction(const zan::ref_ptr<Joint>& joint,
                                                     const Korvo::ModelDeclPtr& model) {
    const std::string joint_name = model->getName();
    // A null body stands for the world side, which mapInteractionFrame places in the root model.
    zan::ref_ptr<zan::RigidBody> bodies[2] = {joint->getBodyAt(0), joint->getBodyAt(1)};
    const zan::Frame* frames[2] = {joint->getAttachmentPair()->getAttachment1()->getFrame(),
                                   joint->getAttachmentPair()->getAttachment2()->getFrame()};
    const std::string name = claimIdentifier(joint_name + "_mc", joint->getUuid().str());
    // Both sides in one model (one body, or the world on both) would give
    // that model two members of one name.
    const bool one_owner = bodies[0] == bodies[1];
    // With different owners the two connectors can share one name, because each lives in its own
    // model: joint_mc in one body and joint_mc in the other. With one owner the second gets its
    // frame's UUID appended.
    const std::string second_name =
        one_owner ? claimIdentifier(name + "_" + frames[1]->getUuid().str(), frames[1]->getUuid().str()) : name;
    auto first = mapInteractionFrame(name, *frames[0], bodies[0]);
    auto second = mapInteractionFrame(second_name, *frames[1], bodies[1]);
    // The second attachment comes first in the array, so a reader of charges by index finds
    // attachment 2 at index 0 and attachment 1 at index 1.
    auto charges = valueMember(
        {identifier("charges")}, Korvo::Array::create({second, first}, Korvo::Token::None(), Korvo::Token::None()));
    // The member and the model it instantiates have the same name. The model carries the joint's
    // damping and deformation, the member its charges.
    auto joint_member = instanceMember(joint_name, {identifier(joint_name)}, {charges});
    auto root = models_by_name.find(root_model_name);
    if (root != models_by_name.end()) {
        root->second->appendToMembers(joint_member);
        joint_member->setOwningModel(root->second);
        charges->setOwningModel(root->second);
    } else {
        SPDLOG_ERROR("Root system model not found, {}", root_model_name);
    }
    exporting = joint_name;
    // A joint that leaves its solver to the engine is written without a
    // solve type, so that it leaves it to the engine again when loaded.
    if (joint->getSolveType() != zan::Constraint::AUTOMATIC) {
        const char* word =
            Internal::wordOfSolveType(Internal::kJointSolveTypeWords, joint->getSolveType(), zan::Constraint::DIRECT);
        model->appendToAnnotations(stringAnnotation("zan_solve_type", word));
    }
    return joint_member;
}

// The joint member has to exist before the controllers, since each of them refers to its charges.
// The rows of the joint itself are written last, into the joint's own model and not the root.
void ZanToKorvoMapper::mapHinge(const zan::ref_ptr<zan::Hinge>& joint, const Korvo::ModelDeclPtr& model,
                                const Korvo::DocPtr& document) {
    auto member = mapInteraction(joint, model);
    mapMotor1D(*joint->getMotor1D(), model, member, document, "RotationalVelocityMotor", "motor");
    mapLock1D(*joint->getLock1D(), model, member, document, "angle", "TorsionSpring", "spring");
    mapRange1D(*joint->getRange1D(), model, member, document, "RotationalRange", "range");
    mapInteractionRegularization(joint, "HingeMechanicalDamping", "HingeElasticityDeformation",
                                 Internal::kHingeAxisRows, model);
}

// Same steps as mapHinge with the linear types, so the spring's rest value is a position instead
// of an angle.
void ZanToKorvoMapper::mapPrismatic(const zan::ref_ptr<zan::Prismatic>& joint, const Korvo::ModelDeclPtr& model,
                                    const Korvo::DocPtr& document) {
    auto member = mapInteraction(joint, model);
    mapMotor1D(*joint->getMotor1D(), model, member, document, "LinearVelocityMotor", "motor");
    mapLock1D(*joint->getLock1D(), model, member, document, "position", "LinearSpring", "spring");
    mapRange1D(*joint->getRange1D(), model, member, document, "LinearRange", "range");
    mapInteractionRegularization(joint, "PrismaticMechanicalDamping", "PrismaticElasticityDeformation",
                                 Internal::kPrismaticAxisRows, model);
}

// A lock has no controllers to export, so the returned member and the document aren't needed here.
void ZanToKorvoMapper::mapLock(const zan::ref_ptr<zan::LockJoint>& joint, const Korvo::ModelDeclPtr& model,
                               const Korvo::DocPtr&) {
    mapInteraction(joint, model);
    mapInteractionRegularization(joint, "LockMechanicalDamping", "LockElasticityDeformation",
                                 Internal::kLockAxisRows, model);
}

void ZanToKorvoMapper::mapCylindrical(const zan::ref_ptr<zan::CylindricalJoint>& joint,
                                      const Korvo::ModelDeclPtr& model, const Korvo::DocPtr& document) {
    auto member = mapInteraction(joint, model);
    // The joint has two free directions, and each controller getter takes the one it is meant for:
    // FIRST is the translation along the axis and SECOND the rotation about it.
    constexpr auto linear = zan::Constraint2DOF::FIRST;
    constexpr auto rotational = zan::Constraint2DOF::SECOND;
    // The suffixes differ per direction, so that the two motors, springs and ranges of one joint
    // ask for different identifiers, such as joint_linear_motor and joint_rotational_motor.
    mapMotor1D(*joint->getMotor1D(linear), model, member, document, "LinearVelocityMotor", "linear_motor");
    mapMotor1D(*joint->getMotor1D(rotational), model, member, document, "RotationalVelocityMotor", "rotational_motor");
    mapLock1D(*joint->getLock1D(linear), model, member, document, "position", "LinearSpring", "linear_spring");
    mapLock1D(*joint->getLock1D(rotational), model, member, document, "angle", "TorsionSpring", "torsion_spring");
    mapRange1D(*joint->getRange1D(linear), model, member, document, "LinearRange", "linear_range");
    mapRange1D(*joint->getRange1D(rotational), model, member, document, "RotationalRange", "rotational_range");
    mapInteractionRegularization(joint, "CylindricalMechanicalDamping", "CylindricalElasticityDeformation",
                                 Internal::kCylindricalAxisRows, model);
}

// Gives the member charges: joint.charges, so that a controller acts on the joint's two connectors
// without repeating them. The first target segment is the joint's name, as mapInteraction created
// it. Each call builds new nodes, so no two controllers share one.
Korvo::VarAssignPtr ZanToKorvoMapper::chargesOf(const Korvo::VarAssignPtr& joint_member) const {
    return valueMember(
        {identifier("charges")},
        Korvo::MemberAccess::create(Korvo::Constant::create(joint_member->getTargetSegments()[0]),
                                    identifier("charges")));
}

// Takes the damping already converted to the model's form. An engine compliance of 0.001 with a
// relaxation time of 0.02 gives a stiffness of 1000 and a damping of 0.02 / 0.001 = 20.
Korvo::VarAssignPtr ZanToKorvoMapper::mechanicalDamping(const std::string& name, double damping) {
    return retypedMember(name, identifiers({"Physics", "Interactions", "Damping", "MechanicalDamping"}),
                         {realAssignment("damping", damping)});
}

// Without a root model the member is dropped and the error logged; the export goes on.
void ZanToKorvoMapper::appendToRoot(const Korvo::VarAssignPtr& member) {
    auto root = models_by_name.find(root_model_name);
    if (root == models_by_name.end()) {
        SPDLOG_ERROR("Root system model not found, {}", root_model_name);
        return;
    }
    root->second->appendToMembers(member);
}

// Writes an enabled motor as a member of the root. A disabled one returns before it claims an
// identifier, so it leaves no trace in the names either.
void ZanToKorvoMapper::mapMotor1D(const zan::TargetSpeedController& controller, const Korvo::ModelDeclPtr& model,
                                  const Korvo::VarAssignPtr& joint_member, const Korvo::DocPtr& document,
                                  const std::string& type_name, const std::string& suffix) {
    if (!controller.getEnable()) {
        return;
    }
    const std::string id = claimIdentifier(model->getName() + "_" + suffix, controller.getUuid().str());
    exporting = id;
    // The controller's own values are all read from its row 0.
    const double c = controller.getCompliance(0);
    const double d = controller.getDamping(0);
    const zan::RangeReal force = controller.getForceRange(0);
    std::vector<Korvo::Token> type = identifiers({"Physics3D", "Interactions", type_name});
    // A motor that holds its position at zero speed needs settings the plain type doesn't carry,
    // so it gets a model of its own in the document, and the root member is then typed by that
    // model. Other motors use the library type directly.
    if (controller.getLockedAtZeroSpeed()) {
        auto motor = interactionModel(*this, id, type_name);
        motor->appendToMembers(boolAssignment("zero_speed_as_spring", true));
        motor->appendToMembers(mechanicalDamping("zero_speed_spring_damping", d / c));
        document->appendToMembers(motor);
        type = {identifier(id)};
    }
    // The gain is the inverse of the compliance, so 0.001 becomes 1000. The force range becomes
    // the effort limits.
    appendToRoot(instanceMember(
        id, type,
        {realAssignment("gain", 1 / c), realAssignment("desired_speed", controller.getSpeed()),
         realAssignment("min_effort", force.lower()), realAssignment("max_effort", force.upper()),
         chargesOf(joint_member)}));
}

// Writes an enabled lock controller as a spring. It always gets its own model, because the damping
// is retyped there, while the rest position, effort limits and stiffness are set on the instance
// in the root.
void ZanToKorvoMapper::mapLock1D(const zan::LockController& controller, const Korvo::ModelDeclPtr& model,
                                 const Korvo::VarAssignPtr& joint_member, const Korvo::DocPtr& document,
                                 const std::string& position_name, const std::string& type_name,
                                 const std::string& suffix) {
    if (!controller.getEnable()) {
        return;
    }
    const std::string id = claimIdentifier(model->getName() + "_" + suffix, controller.getUuid().str());
    exporting = id;
    const double c = controller.getCompliance(0);
    const zan::RangeReal force = controller.getForceRange(0);
    // The model and the root member share one identifier: the model is appended to the document
    // and the member is an instance of it.
    auto spring = interactionModel(*this, id, type_name);
    spring->appendToMembers(mechanicalDamping("damping", controller.getDamping(0) / c));
    document->appendToMembers(spring);
    appendToRoot(instanceMember(
        id, {identifier(id)},
        {realAssignment(position_name, controller.getPosition()), realAssignment("min_effort", force.lower()),
         realAssignment("max_effort", force.upper()), realAssignment("deformation.stiffness", 1 / c),
         chargesOf(joint_member)}));
}

// Writes an enabled range controller in the same two parts as mapLock1D: a model for the softness
// and an instance in the root for the values.
void ZanToKorvoMapper::mapRange1D(const zan::RangeController& controller, const Korvo::ModelDeclPtr& model,
                                  const Korvo::VarAssignPtr& joint_member, const Korvo::DocPtr& document,
                                  const std::string& type_name, const std::string& suffix) {
    if (!controller.getEnable()) {
        return;
    }
    const std::string id = claimIdentifier(model->getName() + "_" + suffix, controller.getUuid().str());
    exporting = id;
    const double c = controller.getCompliance(0);
    const zan::RangeReal force = controller.getForceRange(0);
    const zan::RangeReal& range = controller.getRange();
    auto limit = interactionModel(*this, id, type_name);
    limit->appendToMembers(mechanicalDamping("damping", controller.getDamping(0) / c));
    // The range has its deformation retyped to an elastic one, and the stiffness is set inside
    // that type. mapLock1D instead assigns deformation.stiffness on the instance.
    limit->appendToMembers(retypedMember(
        "deformation", identifiers({"Physics", "Interactions", "Deformation", "ElasticDeformation"}),
        {realAssignment("stiffness", 1 / c)}));
    document->appendToMembers(limit);
    // Two separate ranges are written: start and end limit the angle or position, min_effort and
    // max_effort the force used to keep it there.
    appendToRoot(instanceMember(
        id, {identifier(id)},
        {realAssignment("start", range.lower()), realAssignment("end", range.upper()),
         realAssignment("min_effort", force.lower()), realAssignment("max_effort", force.upper()),
         chargesOf(joint_member)}));
}

// Writes the softness of the joint's constrained axes into its model as one damping and one
// deformation member. The rows table tells which engine row constrains which axis, so it must be
// the one of this joint kind; another would read the values of the wrong row.
template <typename Joint>
void ZanToKorvoMapper::mapInteractionRegularization(const zan::ref_ptr<Joint>& joint, std::string damping_type,
                                                    std::string deformation_type,
                                                    const Internal::JointAxisRows& rows,
                                                    const Korvo::ModelDeclPtr& model) {
    std::vector<Korvo::VarAssignPtr> damping;
    std::vector<Korvo::VarAssignPtr> stiffness;
    for (std::string_view axis : Internal::kMateAxes) {
        // The test asks whether the axis has a row at all, so an axis on row 0 isn't skipped.
        const auto row = Internal::rowOfAxis(rows, axis);
        if (!row) {
            continue;  // an axis the joint kind keeps free
        }
        const double d = joint->getDamping(*row);
        const double c = joint->getCompliance(*row);
        // Both lists get an entry for the same axes, converted as for the controllers: stiffness 1
        // / c and damping d / c.
        damping.push_back(realAssignment(std::string(axis) + ".damping", d / c));
        stiffness.push_back(realAssignment(std::string(axis) + ".stiffness", 1 / c));
    }
    model->appendToMembers(retypedMember(
        "damping", identifiers({"Physics3D", "Interactions", "Damping", damping_type}), std::move(damping)));
    model->appendToMembers(retypedMember(
        "deformation", identifiers({"Physics3D", "Interactions", "Deformation", deformation_type}),
        std::move(stiffness)));
}

}  // namespace KorvoZan
