// The plugin's entry (parse and the order of the mapping steps) and the
// token and assignment helpers that every step writes through.

#include "korvo-urdf-plugin/UrdfPlugin.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include <spdlog/spdlog.h>
#include <urdf_model/link.h>
#include <urdf_model/model.h>

#include "korvo-urdf-plugin/UrdfLeftOut.h"
#include "korvo-urdf-plugin/UrdfNodes.h"
#include "korvo-urdf-plugin/UrdfFaultNote.h"
#include "korvo-urdf-plugin/UrdfdomLog.h"
#include "korvo-urdf-plugin/XmlNesting.h"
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

// The names of the models the importing document declares.
std::vector<std::string> modelNamesOf(const ImportPtr& importNode) {
    const auto owner = importNode ? importNode->getOwningDocument() : nullptr;
    return owner ? owner->modelNames() : std::vector<std::string>();
}

// What a string stream in fixed notation writes, without a stream per
// number: a double has no digit past the 1074th after the point, so
// further digits are zeros.
std::string fixedText(double value, int precision) {
    constexpr int lastDigit = 1074;
    const int wanted = std::max(precision, 0);
    const int digits = std::min(wanted, lastDigit);
    char text[lastDigit + 320];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, digits);
    std::string lexeme(text, written.ptr);
    lexeme.append(static_cast<std::size_t>(wanted - digits), '0');
    return lexeme;
}

// The shortest text that reads back as the value, in a form the lexer
// takes as a real: no "e+" (a number that large has an exact fixed form)
// and a point or an exponent always.
std::string roundTripText(double value) {
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, value);
    std::string lexeme(text, written.ptr);
    if (lexeme.find("e+") != std::string::npos) {
        return fixedText(value, 0) + ".0";
    }
    if (std::isfinite(value) && lexeme.find_first_of(".e") == std::string::npos) {
        lexeme += ".0";
    }
    return lexeme;
}

// Why urdfdom did not take the description, or took it with errors, in
// its own words.
std::string urdfdomFault(bool taken, const std::vector<std::string>& reasons) {
    std::string fault = taken ? "urdfdom reads it with errors" : "it is not a robot description that can be imported";
    for (std::size_t i = 0; i < reasons.size(); ++i) {
        fault += (i == 0 ? ": " : "; ") + reasons[i];
    }
    return fault;
}

}  // namespace

bool UrdfPlugin::isWorld(const std::string& linkName) {
    return linkName == "world";
}

std::vector<std::string> UrdfPlugin::extensions() {
    return {".urdf"};
}

void UrdfPlugin::setPrecision(int digits) {
    precision = digits;
    realTexts.clear();
}

bool UrdfPlugin::keyShouldBeSource() {
    return true;
}

DocPtr UrdfPlugin::parse(const std::string& key, ImportPtr importNode, ErrorReporter& reporter) {
    const UrdfImportSite importSite(importNode, &reporter);
    if (XmlNesting::deepest(key, maxNesting) > maxNesting) {
        importSite.fault("its elements nest more than " + std::to_string(maxNesting) + " levels deep");
        return nullptr;
    }
    auto [model, reasons] = UrdfdomLog::parse(key);
    // urdfdom may also take a description in spite of errors, leaving out or
    // changing what it could not read.
    if (!model || !reasons.empty()) {
        importSite.fault(urdfdomFault(model != nullptr, reasons), model ? std::string() : UrdfFaultNote::describe(key));
    }
    if (!model) {
        return nullptr;
    }
    return mapModel(*model, importNode, &reporter);
}

DocPtr UrdfPlugin::mapModel(const urdf::ModelInterface& model, const ImportPtr& importNode,
                            ErrorReporter* reporter) {
    clearTables();
    site = std::make_unique<UrdfImportSite>(importNode, reporter);
    const bool named = importNode && !importNode->getTypeSegments().empty();
    const std::string robotName =
        named ? importNode->getTypeSegments().back().lexeme : UrdfSymbols::plainModelName(model.getName());
    symbols = std::make_unique<UrdfSymbols>(robotName, modelNamesOf(importNode));

    const Internal::At at = site->at();
    auto robotModel = ModelDeclaration::create(Token::None(), identifier(robotName, at), Token::None(),
                                               identifiers({"Robotics", "Robots", "Robot"}, at), {}, {});
    // Errors in the document point at the import, in the importing text.
    auto document = Document::create(importNode ? site->sourceId() : std::string("urdf"), {robotModel});

    std::vector<LinkPtr> links;
    for (const auto& entry : model.links_) {
        if (!isWorld(entry.second->name)) {
            links.push_back(entry.second);
        } else if (entry.second->inertial || entry.second->collision) {
            SPDLOG_WARN("Link world is the world: its inertial and collision elements are left out");
        }
    }
    chooseLeastMassAndInertia(links);
    for (const auto& link : links) {
        mapLink(link, robotModel, document);
    }
    mapJoints(model, robotModel);
    // Links with mass become lock roots before massless ones can, and those
    // that weigh what their shape gives before bare frames.
    for (const auto& link : links) {
        if (hasMass(*link)) {
            traverse(link, link);
        }
    }
    for (const auto& link : links) {
        if (!hasMass(*link) && weighsByItsShape(*link)) {
            traverse(link, link);
        }
    }
    for (const auto& link : links) {
        if (!hasMass(*link)) {
            traverse(link, link);
        }
    }
    mapKinematicLocks(robotModel);
    weighMasslessLinks(links, robotModel);
    if (const std::string leftOut = UrdfLeftOut::describe(model, "world"); !leftOut.empty()) {
        site->warn("what the import does not read is left out: " + leftOut);
    }
    clearTables();
    return document;
}

void UrdfPlugin::clearTables() {
    linkModels.clear();
    linksWithEnd.clear();
    parentJoints.clear();
    walked.clear();
    massive.clear();
    lockGroups.clear();
    lockRoots.clear();
    symbols.reset();
    site.reset();
    realTexts.clear();
}

Internal::At UrdfPlugin::here() const {
    return site ? site->at() : Internal::At();
}

void UrdfPlugin::declare(const ModelDeclPtr& owner, const std::string& name, const Names& type) const {
    const Internal::At at = here();
    auto declaration = VarAssignment::create(identifiers({name}, at), Token::Keyword(TokenType::Is),
                                             identifiers(type, at), {}, {}, nullptr);
    owner->appendToMembers(declaration);
    declaration->setOwningModel(owner);
}

Token UrdfPlugin::realToken(double value) const {
    const Internal::At at = here();
    return Token(TokenType::Number, realText(value), at.line, at.column);
}

const std::string& UrdfPlugin::realText(double value) const {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    auto [entry, added] = realTexts.try_emplace(bits);
    if (!added) return entry->second;
    std::string lexeme = fixedText(value, precision);
    double read = 0;
    const auto parsed = std::from_chars(lexeme.data(), lexeme.data() + lexeme.size(), read);
    if (parsed.ec != std::errc() || read != value) {
        lexeme = roundTripText(value);
    }
    entry->second = std::move(lexeme);
    return entry->second;
}

VarAssignPtr UrdfPlugin::realAssignment(const Names& path, double value) const {
    return plainAssignment(path, realToken(value), here());
}

Token UrdfPlugin::stringToken(const std::string& text) {
    // A text no string of model text can hold still reads as itself from
    // the token; only printing it is refused.
    return Token::String(text).value_or(Token(TokenType::StringLiteral, "\"" + text + "\"", 0, 0));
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
