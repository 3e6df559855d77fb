// The scene export's collision groups: every disabled group pair of the
// simulation's space, and every group such a pair names with the exported
// contact geometries that belong to it. Groups are written in the order
// the pairs first name them.

#include <map>

#include "korvo.nodes/Array.h"
#include "korvo.nodes/Constant.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.nodes/NodeBuilder.h"
#include "korvo.nodes/VarAssignment.h"
#include "korvo.zan/export/ExportNodes.h"
#include "korvo.zan/export/ZanToKorvoMapper.h"
#include "zanCollide/Space.h"
#include "zanSDK/Simulation.h"

namespace KorvoZan {

namespace {

// The groups met in the pairs, each once, in order, with its identifier.
template <typename Key>
struct GroupIdentifiers {
    // Holds the keys in the order the pairs first name them. The map below iterates sorted by key,
    // so it can't give back that order when the groups are written.
    std::vector<Key> order;
    std::map<Key, std::string> identifiers;
};

// Builds one member that holds a disabled pair. The groups are given by identifier only, and those
// identifiers belong to members that mapCollisionGroups appends after all the pairs.
Korvo::VarAssignPtr pairMember(const Internal::ExportNodes& nodes, const std::string& name,
                               const std::string& group1, const std::string& group2) {
    return nodes.instanceMember(
        name, nodes.identifiers({"Simulation", "DisableCollisionPair"}),
        {nodes.valueMember({nodes.identifier("group1")}, Korvo::Constant::create(nodes.identifier(group1))),
         nodes.valueMember({nodes.identifier("group2")}, Korvo::Constant::create(nodes.identifier(group2)))});
}

}  // namespace

// Reads geometry_paths, which mapGeometry fills, so the shapes have to be mapped before this runs.
void ZanToKorvoMapper::mapCollisionGroups(const Korvo::ModelDeclPtr& root) {
    const zanCollide::DisabledCollisionsState state = simulation->getSpace()->findDisabledCollisionsState();
    GroupIdentifiers<zan::UInt32> ids;
    GroupIdentifiers<std::string> names;
    // Gives the identifier of a group and claims it on first sight only. For the pairs (3, 5) and
    // (5, 7) the second 5 is found in the map, and order ends as 3, 5, 7.
    auto idGroup = [&](zan::UInt32 id) {
        auto found = ids.identifiers.find(id);
        if (found != ids.identifiers.end()) {
            return found->second;
        }
        ids.order.push_back(id);
        return ids.identifiers[id] = claimIdentifier("collision_group_id_" + std::to_string(id), "");
    };
    auto nameGroup = [&](const std::string& name) {
        auto found = names.identifiers.find(name);
        if (found != names.identifiers.end()) {
            return found->second;
        }
        names.order.push_back(name);
        return names.identifiers[name] = claimIdentifier("collision_group_name_" + sanitizedName(name), "");
    };

    for (const auto& [a, b] : state.getDisabledIds()) {
        const std::string pair =
            claimIdentifier("disable_collisions_id_pair_" + std::to_string(a) + "_" + std::to_string(b), "");
        // The first group gets its own statement because C++ doesn't fix the order in which call
        // arguments are evaluated. With both lookups inside the call, the second group could be
        // entered first.
        const std::string group1 = idGroup(a);
        root->appendToMembers(pairMember(*this, pair, group1, idGroup(b)));
    }
    for (const auto& [p, q] : state.getDisabledNames()) {
        const std::string pair =
            claimIdentifier("disable_collisions_name_pair_" + sanitizedName(p.str()) + "_" + sanitizedName(q.str()), "");
        const std::string group1 = nameGroup(p.str());
        root->appendToMembers(pairMember(*this, pair, group1, nameGroup(q.str())));
    }

    // Writes one group with the path of each recorded geometry that passes the test. A geometry
    // with several leaf shapes has one entry per leaf, so all of them are listed. A group without
    // geometries is still written, with an empty array, since pairs refer to it.
    auto groupMember = [&](const std::string& name, auto belongs) {
        std::vector<Korvo::ExprPtr> geometries;
        for (const auto& [geometry, path] : geometry_paths) {
            if (belongs(*geometry)) {
                geometries.push_back(Korvo::NodeBuilder::reference(path));
            }
        }
        root->appendToMembers(instanceMember(
            name, identifiers({"Simulation", "CollisionGroup"}),
            {valueMember({identifier("geometries")},
                         Korvo::Array::create(std::move(geometries), Korvo::Token::None(), Korvo::Token::None()))}));
    };
    // Runs after both pair loops, when the order lists are complete.
    for (zan::UInt32 id : ids.order) {
        groupMember(ids.identifiers[id], [id](const zanCollide::Geometry& g) { return g.hasGroup(id); });
    }
    for (const std::string& name : names.order) {
        groupMember(names.identifiers[name],
                    [name](const zanCollide::Geometry& g) { return g.hasGroup(zan::Name(name)); });
    }
}

}  // namespace KorvoZan
