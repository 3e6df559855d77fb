#pragma once
// The import plugin for URDF robot descriptions (".urdf"): the file's text
// becomes a document with one robot model, extending Robotics.Robots.Robot,
// and one Robotics.Links.RigidLink model per link. Links carry their inertia
// and first collision geometry, joints become hinge and fixed joint members
// with connectors on their links, and links without mass that hang on fixed
// joints are merged into kinematic locks. Mesh paths are written unchanged;
// the Urdf bundle's PackagePath resolves "package://" paths later.
//
// The document is built from syntax-tree nodes only. Names become plain,
// unique identifiers (UrdfSymbols) and strings are written so that their
// text reads back unchanged. Problems are logged, never reported.

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "korvo-urdf-plugin/UrdfSymbols.h"
#include "korvo.core.api/Plugin.h"
#include "korvo.nodes/NodePtrs.h"
#include "korvo.nodes/Token.h"

namespace urdf {
class Joint;
class Link;
class ModelInterface;
class Pose;
class Rotation;
class Vector3;
}  // namespace urdf

namespace Korvo::Plugins::Urdf {

namespace Internal {
class Names;
}

class UrdfPlugin : public Korvo::Plugin {
public:
    UrdfPlugin() = default;

    // Null when urdfdom rejects the text (its reasons are logged).
    DocPtr parse(const std::string& key, ImportPtr importNode, ErrorReporter& reporter) override;
    std::vector<std::string> extensions() override;
    void setPrecision(int precision) override;
    bool keyShouldBeSource() override;

    // The document of a model urdfdom has read; parse's second half.
    DocPtr mapModel(const urdf::ModelInterface& model, const ImportPtr& importNode);

    // A number token with `precision` digits after the point.
    Token realToken(double value) const;
    VarAssignPtr realAssignment(const Internal::Names& path, double value) const;
    // A string token whose text reads back as `text`.
    static Token stringToken(const std::string& text);

    // The members `path`.x, .y, .z (and .w) of the model.
    void mapVector(const urdf::Vector3& v, const Internal::Names& path, const ModelDeclPtr& model) const;
    void mapRotation(const urdf::Rotation& q, const Internal::Names& path, const ModelDeclPtr& model) const;
    // `path`.position and `path`.rotation.
    void mapPose(const urdf::Pose& pose, const Internal::Names& path, const ModelDeclPtr& model) const;

private:
    using LinkPtr = std::shared_ptr<urdf::Link>;
    using JointPtr = std::shared_ptr<urdf::Joint>;

    // Links (UrdfPluginLinks.cpp).
    void mapLink(const LinkPtr& link, const ModelDeclPtr& robotModel, const DocPtr& document);
    void mapInertial(const urdf::Link& link, const ModelDeclPtr& linkModel) const;
    void mapCollision(const urdf::Link& link, const ModelDeclPtr& linkModel) const;
    void setNegligibleMassAndInertia(const LinkPtr& link, const ModelDeclPtr& robotModel) const;

    // Joints and kinematic locks (UrdfPluginJoints.cpp).
    void mapChildJointsOf(const LinkPtr& link, const ModelDeclPtr& robotModel, const DocPtr& document);
    void mapJoint(const JointPtr& joint, const ModelDeclPtr& robotModel, const DocPtr& document);
    std::string parentConnector(const urdf::Joint& joint, const std::string& name, const ModelDeclPtr& parentModel,
                                const ModelDeclPtr& robotModel);
    void traverse(const LinkPtr& link, const LinkPtr& root);
    void mapKinematicLocks(const ModelDeclPtr& robotModel);
    void addToLockGroup(const LinkPtr& root, const LinkPtr& member);

    void clearTables();

    int precision = 10;
    std::unordered_map<std::string, ModelDeclPtr> linkModels;
    std::unordered_set<std::string> linksWithEnd;  // links whose end connector a joint took
    // Lock root -> the links merged into it, roots in the order they were
    // first entered, so the locks come out the same on every run.
    std::vector<std::pair<LinkPtr, std::vector<LinkPtr>>> lockGroups;
    std::unordered_map<const urdf::Link*, LinkPtr> lockRoots;
    std::unique_ptr<UrdfSymbols> symbols;
};

}  // namespace Korvo::Plugins::Urdf
