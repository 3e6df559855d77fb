// The plugin's entry (parse and the order of the mapping steps) and the
// token and assignment helpers that every step writes through.

#include "korvo-urdf-plugin/UrdfPlugin.h"

#include <algorithm>
#include <charconv>
#include <exception>

#include <spdlog/spdlog.h>
#include <urdf_parser/urdf_parser.h>

#include "korvo-urdf-plugin/UrdfNodes.h"
#include "korvo-urdf-plugin/UrdfdomLog.h"
#include "korvo.nodes/Constant.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/Import.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.nodes/VarAssignment.h"

namespace Korvo::Plugins::Urdf {

using Internal::identifier;
using Internal::identifiers;
using Internal::Names;
using Internal::plainAssignment;

namespace {

// A text that a one-line string cannot hold (a quote, a line feed) goes
// into a triple-quoted one when that can hold it.
bool needsTripleQuotes(const std::string& text) {
    if (text.find_first_of("\"\n") == std::string::npos) {
        return false;
    }
    return text.find("\"\"\"") == std::string::npos && text.back() != '"';
}

// The names of the models the importing document declares.
std::vector<std::string> modelNamesOf(const ImportPtr& importNode) {
    std::vector<std::string> names;
    const auto owner = importNode ? importNode->getOwningDocument() : nullptr;
    if (!owner) {
        return names;
    }
    for (const auto& member : owner->getMembers()) {
        if (auto model = member->asModelDeclaration()) {
            names.push_back(model->getName());
        }
    }
    return names;
}

}  // namespace

std::vector<std::string> UrdfPlugin::extensions() {
    return {".urdf"};
}

void UrdfPlugin::setPrecision(int digits) {
    precision = digits;
}

bool UrdfPlugin::keyShouldBeSource() {
    return true;
}

DocPtr UrdfPlugin::parse(const std::string& key, ImportPtr importNode, ErrorReporter&) {
    std::shared_ptr<urdf::ModelInterface> model;
    {
        UrdfdomLog log;
        try {
            model = urdf::parseURDF(key);
        } catch (const std::exception& error) {
            SPDLOG_ERROR("urdfdom failed on the robot description: {}", error.what());
        }
    }
    if (!model) {
        SPDLOG_ERROR("{} is not a robot description that can be imported",
                     importNode ? importNode->getPath() : std::string("The URDF text"));
        return nullptr;
    }
    return mapModel(*model, importNode);
}

DocPtr UrdfPlugin::mapModel(const urdf::ModelInterface& model, const ImportPtr& importNode) {
    clearTables();
    const bool named = importNode && !importNode->getTypeSegments().empty();
    const std::string robotName =
        named ? importNode->getTypeSegments().back().lexeme : UrdfSymbols::plainModelName(model.getName());
    symbols = std::make_unique<UrdfSymbols>(robotName, modelNamesOf(importNode));

    auto robotModel = ModelDeclaration::create(Token::None(), identifier(robotName), Token::None(),
                                               identifiers({"Robotics", "Robots", "Robot"}), {}, {});
    auto document = Document::create("urdf", {robotModel});

    std::vector<LinkPtr> links;
    for (const auto& entry : model.links_) {
        links.push_back(entry.second);
    }
    for (const auto& link : links) {
        mapLink(link, robotModel, document);
    }
    for (const auto& link : links) {
        mapChildJointsOf(link, robotModel, document);
    }
    // Links with mass become lock roots before massless ones can.
    for (const auto& link : links) {
        if (link->inertial) {
            traverse(link, link);
        }
    }
    for (const auto& link : links) {
        if (!link->inertial) {
            traverse(link, link);
        }
    }
    mapKinematicLocks(robotModel);
    clearTables();
    return document;
}

void UrdfPlugin::clearTables() {
    linkModels.clear();
    linksWithEnd.clear();
    lockGroups.clear();
    lockRoots.clear();
    symbols.reset();
}

Token UrdfPlugin::realToken(double value) const {
    // What a string stream in fixed notation writes, without a stream per
    // number: a double has no digit past the 1074th after the point, so
    // further digits are zeros.
    constexpr int lastDigit = 1074;
    const int wanted = std::max(precision, 0);
    const int digits = std::min(wanted, lastDigit);
    char text[lastDigit + 320];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, digits);
    std::string lexeme(text, written.ptr);
    lexeme.append(static_cast<std::size_t>(wanted - digits), '0');
    return Token(TokenType::Number, std::move(lexeme), 0, 0);
}

VarAssignPtr UrdfPlugin::realAssignment(const Names& path, double value) const {
    return plainAssignment(path, realToken(value));
}

Token UrdfPlugin::stringToken(const std::string& text) {
    if (needsTripleQuotes(text)) {
        return Token(TokenType::MultilineString, "\"\"\"" + text + "\"\"\"", 0, 0);
    }
    return Token(TokenType::StringLiteral, "\"" + text + "\"", 0, 0);
}

void UrdfPlugin::mapVector(const urdf::Vector3& v, const Names& path, const ModelDeclPtr& model) const {
    model->appendToMembers(realAssignment(path.then("x"), v.x));
    model->appendToMembers(realAssignment(path.then("y"), v.y));
    model->appendToMembers(realAssignment(path.then("z"), v.z));
}

void UrdfPlugin::mapRotation(const urdf::Rotation& q, const Names& path, const ModelDeclPtr& model) const {
    mapVector(urdf::Vector3(q.x, q.y, q.z), path, model);
    model->appendToMembers(realAssignment(path.then("w"), q.w));
}

void UrdfPlugin::mapPose(const urdf::Pose& pose, const Names& path, const ModelDeclPtr& model) const {
    mapVector(pose.position, path.then("position"), model);
    mapRotation(pose.rotation, path.then("rotation"), model);
}

}  // namespace Korvo::Plugins::Urdf
