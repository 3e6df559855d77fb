#pragma once
// The assignments of model declarations by their complete target path, built
// once per declaration on first use, so that asking whether a model sets a
// member costs a lookup and not a walk of the model's every assignment (a
// robot of N joints asks N times).

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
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
    // Every name in the targets of a model's assignments, apart from the
    // paths: cheaper to make, and most models the mapping asks of name none
    // of the members asked for.
    struct Names {
        Korvo::ModelDeclPtr model;  // keeps the key's address and the names' text
        std::unordered_set<std::string_view> names;
        std::deque<std::string> owned;  // the text of names a target does not keep
    };

    const ModelIndex& indexOf(const Korvo::ModelDeclPtr& model) const;

    mutable std::unordered_map<const Korvo::ModelDeclaration*, ModelIndex> models;
    mutable std::unordered_map<const Korvo::ModelDeclaration*, Names> named;
};

}  // namespace KorvoZan::Internal
