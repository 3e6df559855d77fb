// Joints: revolute and continuous joints become hinge joints, fixed joints
// fixed joints, each a robot member with its two links; the joint frame
// becomes the parent link's end connector and the child link's start
// connector. Then links without mass on fixed joints are merged into
// kinematic locks.

#include <cmath>

#include <spdlog/spdlog.h>
#include <urdf_model/joint.h>
#include <urdf_model/link.h>

#include "bundles/Math/Math.h"
#include "korvo-urdf-plugin/UrdfNodes.h"
#include "korvo-urdf-plugin/UrdfPlugin.h"
#include "korvo.nodes/Array.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.nodes/NodeBuilder.h"
#include "korvo.nodes/VarAssignment.h"

namespace Korvo::Plugins::Urdf {

using Internal::identifier;
using Internal::identifiers;

namespace {

// The Robotics.Joints model of a joint kind's member; null for a kind that
// is skipped, with the word the log names it by.
std::pair<const char*, const char*> jointType(int kind) {
    switch (kind) {
        case urdf::Joint::REVOLUTE:
        case urdf::Joint::CONTINUOUS: return {"HingeJoint", ""};
        case urdf::Joint::FIXED: return {"FixedJoint", ""};
        case urdf::Joint::PRISMATIC: return {nullptr, "PrismaticJoint"};
        case urdf::Joint::FLOATING: return {nullptr, "FloatingJoint"};
        case urdf::Joint::PLANAR: return {nullptr, "PlanarJoint"};
        default: return {nullptr, "Unknown"};
    }
}

bool isFinite(const urdf::Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The axes of a hinge's connectors: the axis and its normal, as the child
// link sees them and turned into the parent link's frame.
struct HingeAxes {
    urdf::Vector3 axis, normal, parentAxis, parentNormal;

    explicit HingeAxes(const urdf::Joint& joint) : axis(joint.axis) {
        const auto unit = Korvo::Math::Vec3::fromXYZ(axis.x, axis.y, axis.z)->getOrthogonalUnitVector();
        normal = urdf::Vector3(unit->x(), unit->y(), unit->z());
        const urdf::Rotation& q = joint.parent_to_joint_origin_transform.rotation;
        parentAxis = q * axis;
        parentNormal = q * normal;
    }
    bool finite() const { return isFinite(axis) && isFinite(normal) && isFinite(parentAxis) && isFinite(parentNormal); }
};

bool isIdentity(const urdf::Rotation& q) {
    return q.x == 0 && q.y == 0 && q.z == 0 && q.w == 1;
}

bool isFixed(const std::shared_ptr<urdf::Joint>& joint) {
    return joint && joint->type == urdf::Joint::FIXED;
}

}  // namespace

void UrdfPlugin::mapChildJointsOf(const LinkPtr& link, const ModelDeclPtr& robotModel, const DocPtr& document) {
    for (const auto& joint : link->child_joints) {
        mapJoint(joint, robotModel, document);
    }
}

void UrdfPlugin::mapJoint(const JointPtr& joint, const ModelDeclPtr& robotModel, const DocPtr&) {
    const auto [type, kindWord] = jointType(joint->type);
    if (!type) {
        SPDLOG_ERROR("Skipping unsupported joint type {} for joint {}", kindWord, joint->name);
        return;
    }
    auto parent = linkModels.find(joint->parent_link_name);
    auto child = linkModels.find(joint->child_link_name);
    if (parent == linkModels.end() || child == linkModels.end()) {
        SPDLOG_ERROR("Skipping joint {}: its link {} has no link model", joint->name,
                     parent == linkModels.end() ? joint->parent_link_name : joint->child_link_name);
        return;
    }
    const bool hinge = joint->type != urdf::Joint::FIXED;
    const HingeAxes axes(*joint);
    if (hinge && !axes.finite()) {
        SPDLOG_ERROR("Skipping joint {}: its axis ({}, {}, {}) gives no finite direction", joint->name, joint->axis.x,
                     joint->axis.y, joint->axis.z);
        return;
    }

    std::string wanted = UrdfSymbols::plain(joint->name);
    const bool namedLikeLink = linkModels.count(joint->name) != 0;
    if (namedLikeLink) {
        SPDLOG_WARN("Joint name {} has same name as link -> renaming to `Joint {}`", joint->name, wanted);
        wanted = "Joint " + wanted;
    }
    const std::string name = symbols->addMember(wanted, joint->name);
    if (!namedLikeLink && name != joint->name) {
        SPDLOG_WARN("URDF joint name \"{}\" is written as {}", joint->name, name);
    }

    std::vector<ExprPtr> linkNames = {Constant::create(identifier(symbols->linkSymbol(joint->parent_link_name))),
                                      Constant::create(identifier(symbols->linkSymbol(joint->child_link_name)))};
    auto links = VarAssignment::create(identifiers({name, "links"}), Token::None(), TokenPath(), {}, {},
                                       Array::create(linkNames, Token::None(), Token::None()));
    robotModel->appendToMembers(links);
    links->setOwningModel(robotModel);
    auto declaration =
        VarAssignment::create(identifiers({name}), Token::Keyword(TokenType::Is),
                              identifiers({"Robotics", "Joints", type}), {}, {}, nullptr);
    robotModel->appendToMembers(declaration);
    declaration->setOwningModel(robotModel);

    const ModelDeclPtr& parentModel = parent->second;
    const ModelDeclPtr& childModel = child->second;
    const std::string end = parentConnector(*joint, name, parentModel, robotModel);
    const urdf::Pose& origin = joint->parent_to_joint_origin_transform;
    mapVector(origin.position, {end, "position"}, parentModel);
    if (!hinge) {
        // The child's frame is the joint frame, also when it is turned.
        if (!isIdentity(origin.rotation)) {
            mapVector(origin.rotation * urdf::Vector3(0, 0, 1), {end, "main_axis"}, parentModel);
            mapVector(origin.rotation * urdf::Vector3(1, 0, 0), {end, "normal"}, parentModel);
        }
        return;
    }
    mapVector(axes.parentAxis, {end, "main_axis"}, parentModel);
    mapVector(axes.parentNormal, {end, "normal"}, parentModel);
    mapVector(axes.axis, {"start", "main_axis"}, childModel);
    mapVector(axes.normal, {"start", "normal"}, childModel);
    if (const auto& limits = joint->limits) {
        // A continuous joint has no range: its limit element gives an effort
        // only, and the lower and upper limit it reads as 0 would lock it.
        if (joint->type == urdf::Joint::REVOLUTE) {
            robotModel->appendToMembers(realAssignment({name, "range", "start"}, limits->lower));
            robotModel->appendToMembers(realAssignment({name, "range", "end"}, limits->upper));
        }
        robotModel->appendToMembers(realAssignment({name, "actuator", "min_effort"}, -limits->effort));
        robotModel->appendToMembers(realAssignment({name, "actuator", "max_effort"}, limits->effort));
    }
}

// The first joint on a link uses the link's end connector; each further
// one gets a connector of its own, "end_<joint>", which the joint's mate
// then joins to its child's start.
std::string UrdfPlugin::parentConnector(const urdf::Joint& joint, const std::string& name,
                                        const ModelDeclPtr& parentModel, const ModelDeclPtr& robotModel) {
    if (linksWithEnd.insert(joint.parent_link_name).second) {
        return "end";
    }
    const std::string connector = "end_" + name;
    auto declaration = VarAssignment::create(identifiers({connector}), Token::Keyword(TokenType::Is),
                                             identifiers({"Physics3D", "Charges", "MateConnector"}), {}, {}, nullptr);
    parentModel->appendToMembers(declaration);
    declaration->setOwningModel(parentModel);
    const std::vector<ExprPtr> charges = {
        NodeBuilder::reference({identifier(symbols->linkSymbol(joint.parent_link_name)), identifier(connector)}),
        NodeBuilder::reference({identifier(symbols->linkSymbol(joint.child_link_name)), identifier("start")})};
    auto mate = VarAssignment::create(identifiers({name, "mate", "charges"}), Token::None(), TokenPath(), {}, {},
                                      Array::create(charges, Token::None(), Token::None()));
    robotModel->appendToMembers(mate);
    mate->setOwningModel(robotModel);
    return connector;
}

void UrdfPlugin::addToLockGroup(const LinkPtr& root, const LinkPtr& member) {
    for (auto& group : lockGroups) {
        if (group.first == root) {
            group.second.push_back(member);
            return;
        }
    }
    lockGroups.push_back({root, {member}});
}

// Spreads from the root over fixed joints, down to children and up to the
// parent, through links without mass only. Depth first in the order of a
// recursive walk, kept on a stack of its own so that no chain of links is
// too long for it.
void UrdfPlugin::traverse(const LinkPtr& start, const LinkPtr& root) {
    struct Visit {
        LinkPtr link;
        std::size_t nextChild = 0;
        bool merged = false;
        bool parentDone = false;
    };
    std::vector<Visit> stack{{start}};
    auto merge = [&](Visit& visit, const LinkPtr& link) {
        lockRoots.emplace(link.get(), root);
        addToLockGroup(root, link);
        if (!visit.merged && visit.link == root) {
            lockRoots.emplace(root.get(), root);
        }
        visit.merged = true;
        stack.push_back({link});
    };
    while (!stack.empty()) {
        Visit& visit = stack.back();
        const auto& children = visit.link->child_links;
        if (visit.nextChild < children.size()) {
            const LinkPtr child = children[visit.nextChild++];
            if (lockRoots.count(child.get()) == 0 && isFixed(child->parent_joint) && !child->inertial) {
                merge(visit, child);
            }
            continue;
        }
        if (!visit.parentDone) {
            visit.parentDone = true;
            const LinkPtr parent = visit.link->getParent();
            if (isFixed(visit.link->parent_joint) && parent && !parent->inertial &&
                lockRoots.count(parent.get()) == 0) {
                merge(visit, parent);
            }
            continue;
        }
        stack.pop_back();
    }
}

void UrdfPlugin::mapKinematicLocks(const ModelDeclPtr& robotModel) {
    for (const auto& [root, members] : lockGroups) {
        std::string lockName = symbols->linkSymbol(root->name);
        std::vector<ExprPtr> bodies = {Constant::create(identifier(lockName))};
        if (!root->inertial) {
            setNegligibleMassAndInertia(root, robotModel);
        }
        for (const auto& member : members) {
            const std::string symbol = symbols->linkSymbol(member->name);
            lockName += "_" + symbol;
            bodies.push_back(Constant::create(identifier(symbol)));
            if (!member->inertial) {
                setNegligibleMassAndInertia(member, robotModel);
            }
        }
        lockName = symbols->addMember(lockName + "_kinematic_lock", lockName + "_kinematic_lock");
        auto bodiesMember = VarAssignment::create(identifiers({"bodies"}), Token::None(), TokenPath(), {}, {},
                                                  Array::create(bodies, Token::None(), Token::None()));
        robotModel->appendToMembers(VarAssignment::create(identifiers({lockName}), Token::Keyword(TokenType::Is),
                                                          identifiers({"Physics", "KinematicLock"}), {},
                                                          {bodiesMember}, nullptr));
    }
}

}  // namespace Korvo::Plugins::Urdf
