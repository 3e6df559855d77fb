// Joints: revolute and continuous joints become hinge joints, fixed joints
// fixed joints, each a robot member with its two links; the joint frame
// becomes the parent link's end connector and the child link's start
// connector, or a connector of the robot where the other link is the world.
// Joints are mapped from the root outwards, each link taking the first joint
// that reaches it as its parent. A joint of a kind that is not imported
// (prismatic, planar, floating) only places its child: it becomes a fixed
// joint whose mate is disabled, which snapping closes with the rest of the
// chain, initial angles and all, and which holds nothing. Then links without
// mass on fixed joints are merged into kinematic locks.

#include <cmath>

#include <fmt/format.h>

#include <spdlog/spdlog.h>
#include <urdf_model/joint.h>
#include <urdf_model/link.h>
#include <urdf_model/model.h>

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

// The Robotics.Joints model of a joint kind's member; for a kind that is
// skipped, the word the log names it by.
std::pair<const char*, const char*> jointType(int kind) {
    switch (kind) {
        case urdf::Joint::REVOLUTE:
        case urdf::Joint::CONTINUOUS: return {"HingeJoint", nullptr};
        case urdf::Joint::FIXED: return {"FixedJoint", nullptr};
        case urdf::Joint::PRISMATIC: return {"FixedJoint", "PrismaticJoint"};
        case urdf::Joint::FLOATING: return {"FixedJoint", "FloatingJoint"};
        case urdf::Joint::PLANAR: return {"FixedJoint", "PlanarJoint"};
        default: return {"FixedJoint", "Unknown"};
    }
}

bool isHinge(const urdf::Joint& joint) {
    return joint.type == urdf::Joint::REVOLUTE || joint.type == urdf::Joint::CONTINUOUS;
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

// The pose of a frame at `local` in a frame at `outer`.
urdf::Pose chained(const urdf::Pose& outer, const urdf::Pose& local) {
    urdf::Pose pose;
    pose.rotation = outer.rotation * local.rotation;
    const urdf::Vector3 turned = outer.rotation * local.position;
    pose.position = urdf::Vector3(outer.position.x + turned.x, outer.position.y + turned.y,
                                  outer.position.z + turned.z);
    return pose;
}

bool isFixed(const std::shared_ptr<urdf::Joint>& joint) {
    return joint && joint->type == urdf::Joint::FIXED;
}

}  // namespace

// From the root outwards, then from the child of each joint that is left
// out (one whose axis gives no direction, say), then from what no joint
// reaches from those:
// links in loops of their own. The root starts at the robot's origin, unless
// a joint to the world below it places the robot.
void UrdfPlugin::mapJoints(const urdf::ModelInterface& model, const ModelDeclPtr& robotModel) {
    std::vector<Start> starts;
    if (model.root_link_) {
        const bool heldBelow = !isWorld(model.root_link_->name) && model.links_.count("world") != 0;
        starts.push_back({model.root_link_, heldBelow ? std::nullopt : std::optional<urdf::Pose>(urdf::Pose())});
    }
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const Start start = starts[i];
        mapJointsFrom(start, model, robotModel, starts);
    }
    for (const auto& entry : model.links_) {
        mapJointsFrom({entry.second, std::nullopt}, model, robotModel, starts);
    }
}

// Depth first, a link's joints in its own order, each child's joints before
// the next joint of its parent; kept on a stack of its own so that no chain
// of links is too long for it. A start with a pose is given it: the root's
// is the robot's origin, the child of a joint left out starts where that
// joint would hold it. Given, the pose is one that snapping keeps, so that
// every other link goes where its joints put it.
void UrdfPlugin::mapJointsFrom(const Start& start, const urdf::ModelInterface& model,
                               const ModelDeclPtr& robotModel, std::vector<Start>& starts) {
    struct Visit {
        LinkPtr link;
        urdf::Pose pose;  // in the robot's frame, every joint at zero
        std::size_t nextJoint = 0;
    };
    if (!walked.insert(start.first->name).second) {
        return;
    }
    if (start.second && !isWorld(start.first->name)) {
        mapPose(*start.second, {"kinematics", "local_transform"}, linkModels.at(start.first->name));
    }
    std::vector<Visit> stack{{start.first, start.second.value_or(urdf::Pose())}};
    while (!stack.empty()) {
        Visit& visit = stack.back();
        const auto& joints = visit.link->child_joints;
        if (visit.nextJoint == joints.size()) {
            stack.pop_back();
            continue;
        }
        const JointPtr joint = joints[visit.nextJoint++];
        const bool mapped = mapJoint(joint, robotModel);
        auto child = model.links_.find(joint->child_link_name);
        if (child == model.links_.end()) {
            continue;
        }
        const urdf::Pose pose = chained(visit.pose, joint->parent_to_joint_origin_transform);
        if (mapped) {
            if (walked.insert(child->first).second) {
                stack.push_back({child->second, pose});
            }
        } else if (parentJoints.count(child->first) == 0) {
            starts.push_back({child->second, pose});
        }
    }
}

bool UrdfPlugin::mapJoint(const JointPtr& joint, const ModelDeclPtr& robotModel) {
    const auto [type, skippedKind] = jointType(joint->type);
    if (skippedKind) {
        SPDLOG_ERROR("Skipping unsupported joint type {} for joint {}", skippedKind, joint->name);
    }
    const bool toWorld = isWorld(joint->parent_link_name) || isWorld(joint->child_link_name);
    if (isWorld(joint->parent_link_name) && isWorld(joint->child_link_name)) {
        SPDLOG_ERROR("Skipping joint {}: it joins the world to itself", joint->name);
        return false;
    }
    auto parent = linkModels.find(joint->parent_link_name);
    auto child = linkModels.find(joint->child_link_name);
    if ((parent == linkModels.end() && !isWorld(joint->parent_link_name)) ||
        (child == linkModels.end() && !isWorld(joint->child_link_name))) {
        SPDLOG_ERROR("Skipping joint {}: its link {} has no link model", joint->name,
                     parent == linkModels.end() ? joint->parent_link_name : joint->child_link_name);
        return false;
    }
    const bool hinge = isHinge(*joint);
    const HingeAxes axes(*joint);
    if (hinge && !axes.finite()) {
        SPDLOG_ERROR("Skipping joint {}: its axis ({}, {}, {}) gives no finite direction", joint->name, joint->axis.x,
                     joint->axis.y, joint->axis.z);
        return false;
    }
    if (!takesChild(*joint, joint->name)) {
        return false;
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

    const Internal::At at = site->at();
    std::vector<ExprPtr> linkNames;
    for (const std::string* link : {&joint->parent_link_name, &joint->child_link_name}) {
        if (!isWorld(*link)) {
            linkNames.push_back(Constant::create(identifier(symbols->linkSymbol(*link), at)));
        }
    }
    auto links = VarAssignment::create(identifiers({name, "links"}, at), Token::None(), TokenPath(), {}, {},
                                       Array::create(linkNames, Token::None(), Token::None()));
    robotModel->appendToMembers(links);
    links->setOwningModel(robotModel);
    declare(robotModel, name, {"Robotics", "Joints", type});
    if (skippedKind) {
        robotModel->appendToMembers(
            Internal::plainAssignment({name, "mate", "enabled"}, Token(TokenType::False, "false", at.line, at.column), at));
    }

    if (toWorld) {
        mapWorldJoint(*joint, name, robotModel);
    } else {
        mapConnectors(*joint, name, parent->second, child->second, robotModel);
    }
    if (const auto& limits = joint->limits; hinge && limits) {
        // A continuous joint has no range: its limit element gives an effort
        // only, and the lower and upper limit it reads as 0 would lock it.
        if (joint->type == urdf::Joint::REVOLUTE) {
            robotModel->appendToMembers(realAssignment({name, "range", "start"}, limits->lower));
            robotModel->appendToMembers(realAssignment({name, "range", "end"}, limits->upper));
        }
        robotModel->appendToMembers(realAssignment({name, "actuator", "min_effort"}, -limits->effort));
        robotModel->appendToMembers(realAssignment({name, "actuator", "max_effort"}, limits->effort));
    }
    return true;
}

// A link takes one parent joint: a second one would write its start
// connector again. That joint is reported and left out.
bool UrdfPlugin::takesChild(const urdf::Joint& joint, const std::string& name) {
    const auto [taken, added] = parentJoints.emplace(joint.child_link_name, name);
    if (!added) {
        site->fault(fmt::format("joint {} is left out: link {} is the child of joint {} already", name,
                                joint.child_link_name, taken->second));
    }
    return added;
}

// The joint frame on both links: the parent's end connector (or one of its
// own) and the child's start connector.
void UrdfPlugin::mapConnectors(const urdf::Joint& joint, const std::string& name, const ModelDeclPtr& parentModel,
                               const ModelDeclPtr& childModel, const ModelDeclPtr& robotModel) {
    const std::string end = endConnector(joint, name, parentModel);
    if (end != "end") {
        mapCharges(name, {joint.parent_link_name, end}, {joint.child_link_name, "start"}, robotModel);
    }
    mapParentSide(joint, {end}, parentModel);
    mapChildSide(joint, {"start"}, childModel);
}

// The joint frame as the parent link sees it: at the joint's origin, with
// the axis and its normal turned by it. A fixed joint's child frame is the
// joint frame, also when it is turned.
void UrdfPlugin::mapParentSide(const urdf::Joint& joint, const Internal::Names& connector,
                               const ModelDeclPtr& model) {
    const urdf::Pose& origin = joint.parent_to_joint_origin_transform;
    mapVector(origin.position, connector.then("position"), model);
    if (!isHinge(joint)) {
        if (!isIdentity(origin.rotation)) {
            mapVector(origin.rotation * urdf::Vector3(0, 0, 1), connector.then("main_axis"), model);
            mapVector(origin.rotation * urdf::Vector3(1, 0, 0), connector.then("normal"), model);
        }
        return;
    }
    const HingeAxes axes(joint);
    mapVector(axes.parentAxis, connector.then("main_axis"), model);
    mapVector(axes.parentNormal, connector.then("normal"), model);
}

// The joint frame as the child link sees it: its own frame, with a hinge's
// axis and normal. A fixed joint writes nothing: the defaults are that frame.
void UrdfPlugin::mapChildSide(const urdf::Joint& joint, const Internal::Names& connector,
                              const ModelDeclPtr& model) {
    if (!isHinge(joint)) {
        return;
    }
    const HingeAxes axes(joint);
    mapVector(axes.axis, connector.then("main_axis"), model);
    mapVector(axes.normal, connector.then("normal"), model);
}

// The world's side of the joint is a connector of the robot, where the world
// link's frame would have it; the mate holds the other link to it.
void UrdfPlugin::mapWorldJoint(const urdf::Joint& joint, const std::string& name, const ModelDeclPtr& robotModel) {
    const std::string world = symbols->addMember("world_" + UrdfSymbols::plain(joint.name), joint.name);
    declare(robotModel, world, {"Physics3D", "Charges", "MateConnector"});
    if (isWorld(joint.parent_link_name)) {
        mapCharges(name, {"", world}, {joint.child_link_name, "start"}, robotModel);
        mapParentSide(joint, {world}, robotModel);
        mapChildSide(joint, {"start"}, linkModels.at(joint.child_link_name));
        return;
    }
    const ModelDeclPtr& parentModel = linkModels.at(joint.parent_link_name);
    const std::string end = endConnector(joint, name, parentModel);
    mapCharges(name, {joint.parent_link_name, end}, {"", world}, robotModel);
    mapParentSide(joint, {end}, parentModel);
    mapChildSide(joint, {world}, robotModel);
}

// The first joint on a link uses the link's end connector; each further
// one gets a connector of its own, "end_<joint>", which the joint's mate
// then joins to the other side.
std::string UrdfPlugin::endConnector(const urdf::Joint& joint, const std::string& name,
                                     const ModelDeclPtr& parentModel) {
    if (linksWithEnd.insert(joint.parent_link_name).second) {
        return "end";
    }
    const std::string connector = "end_" + name;
    declare(parentModel, connector, {"Physics3D", "Charges", "MateConnector"});
    return connector;
}

// "<joint>.mate.charges: [first, second]", each a connector of a link (or of
// the robot, with an empty link).
void UrdfPlugin::mapCharges(const std::string& name, const ConnectorOf& first, const ConnectorOf& second,
                            const ModelDeclPtr& robotModel) {
    const Internal::At at = site->at();
    std::vector<ExprPtr> charges;
    for (const ConnectorOf* side : {&first, &second}) {
        std::vector<Token> path;
        if (!side->first.empty()) {
            path.push_back(identifier(symbols->linkSymbol(side->first), at));
        }
        path.push_back(identifier(side->second, at));
        charges.push_back(NodeBuilder::reference(path));
    }
    auto mate = VarAssignment::create(identifiers({name, "mate", "charges"}, at), Token::None(), TokenPath(), {}, {},
                                      Array::create(charges, Token::None(), Token::None()));
    robotModel->appendToMembers(mate);
    mate->setOwningModel(robotModel);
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
    // The world is no link to merge, and a link with mass stays its own.
    auto mergeable = [&](const urdf::Link& link) { return !isWorld(link.name) && !hasMass(link); };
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
            if (lockRoots.count(child.get()) == 0 && isFixed(child->parent_joint) && mergeable(*child)) {
                merge(visit, child);
            }
            continue;
        }
        if (!visit.parentDone) {
            visit.parentDone = true;
            const LinkPtr parent = visit.link->getParent();
            if (isFixed(visit.link->parent_joint) && parent && mergeable(*parent) &&
                lockRoots.count(parent.get()) == 0) {
                merge(visit, parent);
            }
            continue;
        }
        stack.pop_back();
    }
}

// A lock root without mass gets the least mass unless its shape gives it
// one. The engine welds the links merged into it onto it: those without a
// shape weigh next to nothing, those with one what it gives.
void UrdfPlugin::mapKinematicLocks(const ModelDeclPtr& robotModel) {
    const Internal::At at = site->at();
    for (const auto& [root, members] : lockGroups) {
        std::string lockName = symbols->linkSymbol(root->name);
        std::vector<ExprPtr> bodies = {Constant::create(identifier(lockName, at))};
        if (!hasMass(*root) && !weighsByItsShape(*root)) {
            setLeastMassAndInertia(root, robotModel);
        }
        for (const auto& member : members) {
            const std::string symbol = symbols->linkSymbol(member->name);
            lockName += "_" + symbol;
            bodies.push_back(Constant::create(identifier(symbol, at)));
            if (!weighsByItsShape(*member)) {
                setNegligibleMassAndInertia(member, robotModel);
            }
        }
        lockName = symbols->addMember(lockName + "_kinematic_lock", lockName + "_kinematic_lock");
        auto bodiesMember = VarAssignment::create(identifiers({"bodies"}, at), Token::None(), TokenPath(), {}, {},
                                                  Array::create(bodies, Token::None(), Token::None()));
        robotModel->appendToMembers(VarAssignment::create(identifiers({lockName}, at), Token::Keyword(TokenType::Is),
                                                          identifiers({"Physics", "KinematicLock"}, at), {},
                                                          {bodiesMember}, nullptr));
    }
}

}  // namespace Korvo::Plugins::Urdf
