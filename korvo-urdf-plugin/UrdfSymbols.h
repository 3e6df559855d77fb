#pragma once
// The model symbols of one imported robot. Every URDF name becomes a plain
// identifier (letters, digits and "_", not starting with a digit, no keyword)
// that no other name of its scope has, so the document means what the URDF
// says however the names are spelled; the URDF name of each symbol stays
// known for messages.

#include <map>
#include <set>
#include <string>
#include <vector>

namespace Korvo::Plugins::Urdf {

class UrdfSymbols {
public:
    // takenModelNames: model names the robot's document must not reuse (those
    // of the importing document). The robot's own name is taken as given.
    UrdfSymbols(const std::string& robotName, const std::vector<std::string>& takenModelNames);

    // A link is both a model of the document and a member of the robot.
    std::string addLink(const std::string& urdfName);
    // A member of the robot only: a joint or a kinematic lock, from a name
    // the caller made of plain symbols; a "_<n>" is added when it is taken.
    std::string addMember(const std::string& wanted, const std::string& urdfName);

    // The symbol of a link added before; empty when there is none.
    std::string linkSymbol(const std::string& urdfName) const;
    // The URDF name a symbol was made from; the symbol itself when unknown.
    std::string urdfName(const std::string& symbol) const;

    // The name with every byte other than a letter, digit or "_" written as
    // "_", a "_" before a leading digit, and a "_" after a keyword or a name
    // the language reserves.
    static std::string plain(const std::string& name);
    // plain(name), with a "_" after the name of a standard bundle, which a
    // model of that name would hide.
    static std::string plainModelName(const std::string& name);

private:
    std::string unique(const std::string& base, bool asModel) const;
    bool taken(const std::string& symbol, bool asModel) const;

    std::set<std::string> models;
    std::set<std::string> members;
    std::map<std::string, std::string> links;        // URDF link name -> symbol
    std::map<std::string, std::string> urdfNames;    // symbol -> URDF name
};

}  // namespace Korvo::Plugins::Urdf
