#pragma once
// The import plugin for URDF robot descriptions (".urdf"): the file's text
// becomes a document with one robot model, extending Robotics.Robots.Robot,
// and one Robotics.Links.RigidLink model per link. Links carry their inertia
// and first collision geometry, joints become hinge and fixed joint members
// with connectors on their links, and links without mass that hang on fixed
// joints are merged into kinematic locks. A link named "world" is the world:
// joints to it hold their other link to the world. Relative mesh paths are
// resolved against the URDF file's folder; the Urdf bundle's PackagePath
// resolves "package://" paths later.
//
// The root link is given the robot's origin as its pose, which snapping
// keeps, so that every other link goes where its chain of joints puts it.
// Joints are written from the root outwards: each link takes the first joint
// that reaches it as its parent.
//
// The document is built from syntax-tree nodes only. Names become plain,
// unique identifiers (UrdfSymbols) and strings are written so that their
// text reads back unchanged, reals so that they read back as the same
// number. What cannot be imported as written is reported at the import
// (UrdfImportSite); the rest of the robot is still imported.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "korvo-urdf-plugin/UrdfImportSite.h"
#include "korvo-urdf-plugin/UrdfSymbols.h"
#include "korvo.core.api/Plugin.h"
#include "korvo.nodes/NodePtrs.h"
#include "korvo.nodes/Token.h"

namespace urdf {
class Inertial;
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

    // Null, with an error at the import, when the text nests too deep or
    // urdfdom rejects it.
    DocPtr parse(const std::string& key, ImportPtr importNode, ErrorReporter& reporter) override;
    std::vector<std::string> extensions() override;
    void setPrecision(int precision) override;
    bool keyShouldBeSource() override;

    // The document of a model urdfdom has read; parse's second half. Faults
    // go to the reporter when there is one.
    DocPtr mapModel(const urdf::ModelInterface& model, const ImportPtr& importNode, ErrorReporter* reporter);

    // Elements nested deeper than this are refused before urdfdom, whose
    // XML parser recurses once per level.
    static constexpr std::size_t maxNesting = 256;

    // A number token with `precision` digits after the point, or, where
    // those cannot carry the number, with the digits that read back as it.
    Token realToken(double value) const;
    // The lexeme realToken gives the value, worked out once per parse.
    const std::string& realText(double value) const;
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
    void mapInertial(const urdf::Link& link, const ModelDeclPtr& linkModel);
    void mapCollision(const urdf::Link& link, const ModelDeclPtr& linkModel) const;
    void mapTensor(const urdf::Inertial& inertial, const ModelDeclPtr& linkModel) const;
    void mapUsableTensor(const urdf::Link& link, const ModelDeclPtr& linkModel) const;
    // A link without mass of its own: `mass` and three equal moments of
    // inertia, as members of the robot.
    void weigh(const LinkPtr& link, const ModelDeclPtr& robotModel, const Token& mass, const Token& moment) const;
    // A frame welded onto a link with mass: next to nothing.
    void setNegligibleMassAndInertia(const LinkPtr& link, const ModelDeclPtr& robotModel) const;
    // A frame that moves on its own.
    void setLeastMassAndInertia(const LinkPtr& link, const ModelDeclPtr& robotModel) const;
    void chooseLeastMassAndInertia(const std::vector<LinkPtr>& links);
    void weighMasslessLinks(const std::vector<LinkPtr>& links, const ModelDeclPtr& robotModel) const;
    bool hasMass(const urdf::Link& link) const;
    static bool weighsByItsShape(const urdf::Link& link);

    // Joints and kinematic locks (UrdfPluginJoints.cpp).
    // A link whose joints to map, where its chain of joint origins puts it.
    using Start = std::pair<LinkPtr, std::optional<urdf::Pose>>;
    void mapJoints(const urdf::ModelInterface& model, const ModelDeclPtr& robotModel);
    void mapJointsFrom(const Start& start, const urdf::ModelInterface& model, const ModelDeclPtr& robotModel,
                       std::vector<Start>& starts);
    bool mapJoint(const JointPtr& joint, const ModelDeclPtr& robotModel);
    bool takesChild(const urdf::Joint& joint, const std::string& name);
    void mapConnectors(const urdf::Joint& joint, const std::string& name, const ModelDeclPtr& parentModel,
                       const ModelDeclPtr& childModel, const ModelDeclPtr& robotModel);
    void mapWorldJoint(const urdf::Joint& joint, const std::string& name, const ModelDeclPtr& robotModel);
    void mapParentSide(const urdf::Joint& joint, const Internal::Names& connector, const ModelDeclPtr& model);
    void mapChildSide(const urdf::Joint& joint, const Internal::Names& connector, const ModelDeclPtr& model);
    std::string endConnector(const urdf::Joint& joint, const std::string& name, const ModelDeclPtr& parentModel);
    // A link's name (empty for the robot itself) and the name of its connector.
    using ConnectorOf = std::pair<std::string, std::string>;
    void mapCharges(const std::string& name, const ConnectorOf& first, const ConnectorOf& second,
                    const ModelDeclPtr& robotModel);
    void traverse(const LinkPtr& link, const LinkPtr& root);
    void mapKinematicLocks(const ModelDeclPtr& robotModel);
    void addToLockGroup(const LinkPtr& root, const LinkPtr& member);

    void clearTables();
    // Where every token of the document stands: the import, or nowhere
    // without one.
    Internal::At here() const;
    // "name is type" without a value, a member of `owner`.
    void declare(const ModelDeclPtr& owner, const std::string& name, const Internal::Names& type) const;
    // Every URDF tool takes a link of this name for the world itself.
    static bool isWorld(const std::string& linkName);

    int precision = 10;
    std::unordered_map<std::string, ModelDeclPtr> linkModels;
    std::unordered_set<std::string> linksWithEnd;  // links whose end connector a joint took
    std::unordered_map<std::string, std::string> parentJoints;  // child link -> the joint that took it
    std::unordered_set<std::string> walked;                     // links whose joints are mapped or waiting
    std::unordered_set<const urdf::Link*> massive;               // links with a mass of their own, above 0 or below
    // Lock root -> the links merged into it, roots in the order they were
    // first entered, so the locks come out the same on every run.
    std::vector<std::pair<LinkPtr, std::vector<LinkPtr>>> lockGroups;
    std::unordered_map<const urdf::Link*, LinkPtr> lockRoots;
    std::unique_ptr<UrdfSymbols> symbols;
    std::unique_ptr<UrdfImportSite> site;
    // What a link without mass gets: the least mass and moments of inertia
    // the engine's exact solver integrates beside the robot's heaviest link.
    double leastMass = 0;
    double leastMoment = 0;
    // realText's answers by the value's bits: a robot writes a few values
    // (zeros above all) many times over.
    mutable std::unordered_map<std::uint64_t, std::string> realTexts;
};

}  // namespace Korvo::Plugins::Urdf
