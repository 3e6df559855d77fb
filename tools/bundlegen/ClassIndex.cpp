/*
 * Looks classes up by key and follows their base chains for the emitters. An index points into the
 * BundleModel it was built from, so that model must outlive it with its class lists unchanged;
 * basesFirst needs no index and returns pointers into its argument.
 */
#include "ClassIndex.h"

#include <functional>
#include <set>
#include <stdexcept>

namespace Korvo::BundleGen {

ClassIndex::ClassIndex(const BundleModel& bundle) {
    for (const auto* list : {&bundle.classes, &bundle.foreignClasses}) {
        for (const auto& decl : *list) {
            classes[decl.key] = &decl;
        }
    }
}

const ClassDecl& ClassIndex::classOf(const std::string& key) const {
    auto found = classes.find(key);
    if (found == classes.end()) {
        throw std::runtime_error("unknown class " + key);
    }
    return *found->second;
}

std::map<std::string, ChainMember> ClassIndex::chainMembers(const ClassDecl& decl) const {
    std::vector<const ClassDecl*> levels;
    // The chain must end in a class with an empty baseKey; an unknown base throws in classOf.
    for (const ClassDecl* level = &decl;; level = &classOf(level->baseKey)) {
        levels.push_back(level);
        if (level->baseKey.empty()) {
            break;
        }
    }
    std::map<std::string, ChainMember> members;
    // Root first, so that a deeper re-declaration overwrites the inherited entry and its levelKey.
    for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
        for (const auto& member : (*level)->members) {
            members[member.name] = {member, (*level)->key};
        }
    }
    return members;
}

std::vector<const ClassDecl*> ClassIndex::basesFirst(const std::vector<ClassDecl>& classes) {
    std::map<std::string, const ClassDecl*> byKey;
    for (const auto& decl : classes) {
        byKey[decl.key] = &decl;
    }
    std::vector<const ClassDecl*> ordered;
    std::set<std::string> done;
    std::function<void(const ClassDecl&)> visit = [&](const ClassDecl& decl) {
        // Marking a class before visiting its base keeps it to one entry. If A extends B, the
        // order A, B becomes B, A; a base outside the list is skipped.
        if (!done.insert(decl.key).second) {
            return;
        }
        if (auto base = byKey.find(decl.baseKey); base != byKey.end()) {
            visit(*base->second);
        }
        ordered.push_back(&decl);
    };
    for (const auto& decl : classes) {
        visit(decl);
    }
    return ordered;
}

}  // namespace Korvo::BundleGen
