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
    // Whether positions in `document` are positions in the model text whose
    // document is `modelText`: it is that document, or one imported into it
    // whose nodes stand at its import (the URDF import's, say), under the
    // same source id. A mapping asks of a few documents again and again, so
    // each pair's source ids are compared once.
    bool inModelText(const Korvo::DocPtr& document, const Korvo::DocPtr& modelText) const;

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
    struct TextDocument {
        Korvo::DocPtr document;  // held, as the keys above, so that no address is reused
        Korvo::DocPtr modelText;
        bool answer;
    };
    mutable std::vector<TextDocument> textDocuments;
};

}  // namespace KorvoZan::Internal
