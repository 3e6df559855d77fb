/*
 * Parses the text again with TinyXML and looks only at direct children of the robot element. Link
 * names are gathered first, since a joint may stand before the links it names; then the joints are
 * checked in document order, and the first mismatch ends the search. The two note builders hand
 * each candidate to a NearestNames made for the wrong name and append its suggestion when there is
 * one.
 */
#include "korvo-urdf-plugin/UrdfFaultNote.h"

#include <array>
#include <vector>

#include <tinyxml.h>

#include "korvo.utils/NearestNames.h"

namespace Korvo::Plugins::Urdf {

namespace {

using Korvo::Internal::NearestNames;

constexpr std::array<const char*, 6> kJointTypes = {"revolute", "continuous", "prismatic",
                                                    "fixed",    "floating",   "planar"};

// TinyXML gives null for an absent attribute, which std::string must not be built from, so absent
// and empty read the same here.
std::string attribute(const TiXmlElement& element, const char* name) {
    const char* value = element.Attribute(name);
    return value ? value : "";
}

// The link attribute of the joint's <parent> or <child>.
std::string linkOf(const TiXmlElement& joint, const char* end) {
    const TiXmlElement* element = joint.FirstChildElement(end);
    return element ? attribute(*element, "link") : std::string();
}

std::string jointTypesNote(const std::string& joint, const std::string& type) {
    NearestNames names(type);
    std::string known;
    for (std::size_t i = 0; i < kJointTypes.size(); ++i) {
        names.consider(kJointTypes[i]);
        // Gives "revolute, continuous, prismatic, fixed, floating and planar": no separator at
        // index 0, " and " at index 5, commas between.
        known += (i == 0 ? "" : i + 1 == kJointTypes.size() ? " and " : ", ") + std::string(kJointTypes[i]);
    }
    std::string text = "joint " + joint + " has the type \"" + type + "\"; URDF joint types are " + known;
    const std::string suggestion = NearestNames::didYouMean(names.closest());
    return suggestion.empty() ? text : text + "; " + suggestion;
}

std::string missingLinkNote(const std::string& joint, const char* end, const std::string& link,
                            const std::vector<std::string>& links) {
    NearestNames names(link);
    std::string all;
    for (std::size_t i = 0; i < links.size(); ++i) {
        names.consider(links[i]);
        // Every link competes for the suggestion, but only the first eight are listed: ten links
        // give eight names and ", ...".
        if (i < 8) all += (i == 0 ? "" : ", ") + links[i];
    }
    if (links.size() > 8) all += ", ...";
    std::string text = "joint " + joint + " names the " + end + " link \"" + link + "\", which the robot does not have";
    const std::string suggestion = NearestNames::didYouMean(names.closest());
    // A suggestion replaces the list of links, which is written only when no name is near enough
    // to offer.
    if (!suggestion.empty()) return text + "; " + suggestion;
    return links.empty() ? text + " (it has no links)" : text + "; its links are " + all;
}

}  // namespace

std::string UrdfFaultNote::describe(const std::string& description) {
    TiXmlDocument document;
    document.Parse(description.c_str());
    const TiXmlElement* robot = document.FirstChildElement("robot");
    if (!robot) return std::string();
    std::vector<std::string> links;
    for (const TiXmlElement* link = robot->FirstChildElement("link"); link; link = link->NextSiblingElement("link"))
        links.push_back(attribute(*link, "name"));
    const auto isLink = [&](const std::string& name) {
        for (const auto& link : links)
            if (link == name) return true;
        return false;
    };
    for (const TiXmlElement* joint = robot->FirstChildElement("joint"); joint;
         joint = joint->NextSiblingElement("joint")) {
        const std::string name = attribute(*joint, "name");
        const std::string type = attribute(*joint, "type");
        bool known = false;
        for (const char* kind : kJointTypes) known = known || type == kind;
        // The type is checked before the ends, so a joint wrong in both gets the type note. A
        // joint without a type attribute has the type "" and is noted too.
        if (!known) return jointTypesNote(name, type);
        for (const char* end : {"parent", "child"}) {
            const std::string link = linkOf(*joint, end);
            // An empty name means the element or its link attribute is absent or empty; it is
            // passed over, as there is no name to compare.
            if (!link.empty() && !isLink(link)) return missingLinkNote(name, end, link, links);
        }
    }
    return std::string();
}

}  // namespace Korvo::Plugins::Urdf
