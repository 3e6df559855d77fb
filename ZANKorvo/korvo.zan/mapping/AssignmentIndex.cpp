#include "korvo.zan/mapping/AssignmentIndex.h"

#include <string_view>

#include "korvo.nodes/Document.h"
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

namespace {

// Whether one of the pieces of the text, split at its dots (an imported
// name's lexeme has them), is the segment.
bool hasPiece(std::string_view text, std::string_view segment) {
    // Most texts hold the segment nowhere, which one search tells.
    if (text.find(segment) == std::string_view::npos) return false;
    for (std::size_t dot; (dot = text.find('.')) != std::string_view::npos; text.remove_prefix(dot + 1)) {
        if (text.substr(0, dot) == segment) return true;
    }
    return text == segment;
}

}  // namespace

bool AssignmentIndex::searchTargets(const Korvo::ModelDeclaration& model, std::string_view segment) {
    // The segments' joined text splits at dots into their lexemes' pieces.
    const auto ownNames = [&](const Korvo::VarAssignment& assignment) {
        const auto& segments = assignment.getTargetSegments();
        return !segments.empty() && hasPiece(segments.text(), segment);
    };
    // A nested assignment's complete target is its owner's and its own, so
    // each assignment is searched for its own segments; a member of the
    // model that is nested in a declaration elsewhere for its complete target.
    // The walk holds plain pointers: the model holds every node it visits.
    std::vector<const Korvo::VarAssignment*> pending;
    for (const auto& member : model.getMembers()) {
        if (!member || !member->isVarAssignment()) continue;
        const auto& assignment = static_cast<const Korvo::VarAssignment&>(*member);
        if (!assignment.getOwningDeclaration()) {
            if (ownNames(assignment)) return true;
        } else {
            for (const auto& piece : assignment.getCompleteTargetSegments()) {
                if (hasPiece(piece.lexeme, segment)) return true;
            }
        }
        if (!assignment.getMembers().empty()) pending.push_back(&assignment);
    }
    while (!pending.empty()) {
        const Korvo::VarAssignment* assignment = pending.back();
        pending.pop_back();
        for (const auto& nested : assignment->getMembers()) {
            if (!nested) continue;
            if (ownNames(*nested)) return true;
            if (!nested->getMembers().empty()) pending.push_back(nested.get());
        }
    }
    return false;
}

bool AssignmentIndex::mentions(const Korvo::ModelDeclPtr& model, const std::string& segment) const {
    auto [it, added] = named.try_emplace(model.get());
    Named& entry = it->second;
    if (added) entry.model = model;
    const auto [answer, asked] = entry.answers.try_emplace(segment, false);
    if (asked) answer->second = searchTargets(*model, segment);
    return answer->second;
}

}  // namespace KorvoZan::Internal

namespace KorvoZan::Internal {

bool AssignmentIndex::inModelText(const Korvo::DocPtr& document, const Korvo::DocPtr& modelText) const {
    if (!document || !modelText) return false;
    if (document == modelText) return true;
    for (const auto& known : textDocuments) {
        if (known.document == document && known.modelText == modelText) return known.answer;
    }
    const bool answer = document->getSourceId() == modelText->getSourceId();
    textDocuments.push_back({document, modelText, answer});
    return answer;
}

}  // namespace KorvoZan::Internal
