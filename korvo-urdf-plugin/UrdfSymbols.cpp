/*
 * Turns URDF names into identifiers that are legal and unique in the generated document, and
 * remembers which name each came from. A name is first reduced to a legal identifier, then
 * numbered until it is free, and then entered as taken, so the order of the calls decides which of
 * two clashing names stays unnumbered. Model names and robot members are kept as separate sets,
 * since a link needs its symbol free in both and other members only in the second.
 */
#include "korvo-urdf-plugin/UrdfSymbols.h"

#include <algorithm>
#include <iterator>

namespace Korvo::Plugins::Urdf {

namespace {

// Keywords, and names that mean something of their own where an identifier
// stands: "this", the primitive types.
const std::set<std::string> reservedWords = {"is",     "becomes", "fn",   "static", "true", "false",
                                             "operator", "const", "external", "import", "as",  "this",
                                             "Real",   "Int",     "Bool", "String"};

// Model names a link model would hide from the document's type names.
const std::set<std::string> bundleNames = {"Math",    "Physics",    "Physics1D", "Physics3D",
                                           "DriveTrain", "Robotics", "Simulation", "Vehicles",
                                           "Terrain", "Visuals",    "Urdf"};

// Members a robot inherits, which a link or joint member would redeclare.
const std::set<std::string> robotMembers = {"local_transform", "kinematically_controlled"};

// Spelled out in ASCII ranges, so the locale has no say; each byte of a multibyte UTF-8 character
// fails and becomes its own underscore.
bool isNameByte(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

UrdfSymbols::UrdfSymbols(const std::string& robotName, const std::vector<std::string>& takenModelNames)
    : models(takenModelNames.begin(), takenModelNames.end()), members(robotMembers) {
    // Entered as given, without passing through plain().
    models.insert(robotName);
    models.insert(bundleNames.begin(), bundleNames.end());
}

std::string UrdfSymbols::plain(const std::string& name) {
    std::string symbol = name;
    std::replace_if(symbol.begin(), symbol.end(), [](char c) { return !isNameByte(c); }, '_');
    // "2nd-arm" becomes "_2nd_arm", and an empty name "_".
    if (symbol.empty() || (symbol[0] >= '0' && symbol[0] <= '9')) {
        symbol.insert(symbol.begin(), '_');
    }
    if (reservedWords.count(symbol) != 0) {
        symbol += '_';
    }
    return symbol;
}

std::string UrdfSymbols::plainModelName(const std::string& name) {
    const std::string symbol = plain(name);
    return bundleNames.count(symbol) != 0 ? symbol + "_" : symbol;
}

bool UrdfSymbols::taken(const std::string& symbol, bool asModel) const {
    return members.count(symbol) != 0 || (asModel && models.count(symbol) != 0);
}

std::string UrdfSymbols::unique(const std::string& base, bool asModel) const {
    std::string symbol = base;
    // The number goes onto the base, not the last try: with "a_b" and "a_b_2" taken, the result is
    // "a_b_3".
    for (int suffix = 2; taken(symbol, asModel); ++suffix) {
        symbol = base + "_" + std::to_string(suffix);
    }
    return symbol;
}

std::string UrdfSymbols::addLink(const std::string& urdfName) {
    // Adding a name again returns its first symbol instead of a numbered second one.
    if (auto known = links.find(urdfName); known != links.end()) {
        return known->second;
    }
    const std::string symbol = unique(plain(urdfName), true);
    models.insert(symbol);
    members.insert(symbol);
    links.emplace(urdfName, symbol);
    urdfNames.emplace(symbol, urdfName);
    return symbol;
}

// Does not clean `wanted`, which must already be a legal identifier; repeating a call gives a new
// symbol.
std::string UrdfSymbols::addMember(const std::string& wanted, const std::string& urdfName) {
    const std::string symbol = unique(wanted, false);
    members.insert(symbol);
    urdfNames.emplace(symbol, urdfName);
    return symbol;
}

// Empty for a link that was not added.
std::string UrdfSymbols::linkSymbol(const std::string& urdfName) const {
    auto known = links.find(urdfName);
    return known == links.end() ? std::string() : known->second;
}

std::string UrdfSymbols::urdfName(const std::string& symbol) const {
    auto known = urdfNames.find(symbol);
    return known == urdfNames.end() ? symbol : known->second;
}

}  // namespace Korvo::Plugins::Urdf
