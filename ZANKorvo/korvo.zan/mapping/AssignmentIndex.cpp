#include "korvo.zan/mapping/AssignmentIndex.h"

#include <string_view>

#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.nodes/VarAssignment.h"
#include "korvo.utils/Files.h"

namespace KorvoZan::Internal {

const AssignmentIndex::ModelIndex& AssignmentIndex::indexOf(const Korvo::ModelDeclPtr& model) const {
    auto [it, added] = models.try_emplace(model.get());
    ModelIndex& index = it->second;
    if (!added) return index;
    index.model = model;
    // Members are searched from the last one back, each before what it nests.
    std::vector<Korvo::VarAssignPtr> pending;
    for (const auto& member : model->getMembers()) {
        if (member && member->isVarAssignment()) pending.push_back(member->asVarAssignment());
    }
    std::vector<std::string> names;
    for (std::size_t order = 0; !pending.empty(); ++order) {
        auto assignment = pending.back();
        pending.pop_back();
        if (!assignment) continue;
        names.clear();
        for (const auto& segment : assignment->getCompleteTargetSegments()) names.push_back(segment.lexeme);
        index.exact.try_emplace(Korvo::Internal::join(names, ".", 0), Entry{order, assignment});
        std::string prefix;
        for (std::size_t count = 1; count < names.size(); ++count) {
            prefix += (count > 1 ? "." : "") + names[count - 1];
            index.longer.try_emplace(prefix, Entry{order, assignment});
        }
        for (const auto& nested : assignment->getMembers()) pending.push_back(nested);
    }
    return index;
}

Korvo::VarAssignPtr AssignmentIndex::find(const Korvo::ModelDeclPtr& model, const std::vector<std::string>& path,
                                          bool within) const {
    const ModelIndex& index = indexOf(model);
    const std::string key = Korvo::Internal::join(path, ".", 0);
    const Entry* best = nullptr;
    if (auto it = index.exact.find(key); it != index.exact.end()) best = &it->second;
    if (within) {
        auto it = index.longer.find(key);
        if (it != index.longer.end() && (!best || it->second.order < best->order)) best = &it->second;
    }
    return best ? best->assignment : nullptr;
}

bool AssignmentIndex::mentions(const Korvo::ModelDeclPtr& model, const std::string& segment) const {
    auto [it, added] = named.try_emplace(model.get());
    Names& entry = it->second;
    if (added) {
        entry.model = model;
        // A lexeme with a dot in it (an imported name) matches as its pieces do.
        const auto add = [&](std::string_view name) {
            for (std::size_t dot; (dot = name.find('.')) != std::string_view::npos; name.remove_prefix(dot + 1)) {
                entry.names.insert(name.substr(0, dot));
            }
            entry.names.insert(name);
        };
        // The segments' joined text splits at dots into their lexemes'
        // pieces, read in one pass.
        const auto addOwn = [&](const Korvo::VarAssignment& assignment) {
            const auto& segments = assignment.getTargetSegments();
            if (!segments.empty()) add(segments.text());
        };
        // A nested assignment's complete target is its owner's and its own,
        // so each assignment adds its own segments; a member of the model
        // that is nested in a declaration elsewhere adds its complete target.
        std::vector<Korvo::VarAssignPtr> pending;
        for (const auto& member : model->getMembers()) {
            if (!member || !member->isVarAssignment()) continue;
            pending.push_back(member->asVarAssignment());
            if (!pending.back()->getOwningDeclaration()) {
                addOwn(*pending.back());
                continue;
            }
            for (const auto& segment : pending.back()->getCompleteTargetSegments()) {
                add(entry.owned.emplace_back(segment.lexeme));
            }
        }
        while (!pending.empty()) {
            auto assignment = std::move(pending.back());
            pending.pop_back();
            if (!assignment) continue;
            for (const auto& nested : assignment->getMembers()) {
                if (!nested) continue;
                addOwn(*nested);
                pending.push_back(nested);
            }
        }
    }
    return entry.names.count(std::string_view(segment)) != 0;
}

}  // namespace KorvoZan::Internal
