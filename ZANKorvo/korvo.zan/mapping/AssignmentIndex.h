#pragma once
// The assignments of model declarations by their complete target path, built
// once per declaration on first use, so that asking whether a model sets a
// member costs a lookup and not a walk of the model's every assignment (a
// robot of N joints asks N times).

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "korvo.nodes/NodePtrs.h"

namespace KorvoZan::Internal {

class AssignmentIndex {
public:
    // The assignment among the members of `model` (nested blocks included)
    // whose complete target is `path` (or, `within` it, begins with `path`),
    // or null; of several, the first in the order the members are searched.
    Korvo::VarAssignPtr find(const Korvo::ModelDeclPtr& model, const std::vector<std::string>& path,
                             bool within) const;
    // Whether some assignment among the members of `model` names `segment`
    // anywhere in its complete target: false means that no path through the
    // segment is found there, exact or within.
    bool mentions(const Korvo::ModelDeclPtr& model, const std::string& segment) const;

private:
    struct Entry {
        std::size_t order;
        Korvo::VarAssignPtr assignment;
    };
    struct ModelIndex {
        Korvo::ModelDeclPtr model;  // keeps the key's address from being reused
        std::unordered_map<std::string, Entry> exact;
        std::unordered_map<std::string, Entry> longer;  // paths that continue past the key
    };
    // The answers of `mentions` for a model, by segment: a model is asked of
    // a few members only, so a search of its targets for each costs less
    // than a table of every name in them.
    struct Named {
        Korvo::ModelDeclPtr model;  // keeps the key's address
        std::unordered_map<std::string, bool> answers;
    };

    const ModelIndex& indexOf(const Korvo::ModelDeclPtr& model) const;
    static bool searchTargets(const Korvo::ModelDeclaration& model, std::string_view segment);

    mutable std::unordered_map<const Korvo::ModelDeclaration*, ModelIndex> models;
    mutable std::unordered_map<const Korvo::ModelDeclaration*, Named> named;
};

}  // namespace KorvoZan::Internal
