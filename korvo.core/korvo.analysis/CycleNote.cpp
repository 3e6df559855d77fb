#include "korvo.analysis/CycleNote.h"

#include <algorithm>
#include <unordered_map>

#include "korvo.analysis/DependencyGraph.h"
#include "korvo.analysis/TopologicalPath.h"

namespace Korvo {

std::optional<ErrorNote> CycleNote::describe(const DependencyGraph& graph, const std::vector<std::size_t>& remainder) {
    const auto& valued = graph.valued();
    std::unordered_map<const TopologicalPath*, std::size_t> indexOf;
    for (std::size_t index : remainder)
        indexOf.emplace(valued[index].get(), index);
    // What each path of the remainder needs among the remainder: each needs
    // one at least, or the ordering would have released it.
    std::unordered_map<std::size_t, std::size_t> needs;
    for (std::size_t index : remainder) {
        for (const auto& dependent : graph.edgesFrom(index)) {
            const auto found = indexOf.find(dependent.get());
            if (found == indexOf.end())
                continue;
            auto [entry, added] = needs.try_emplace(found->second, index);
            if (!added)
                entry->second = std::min(entry->second, index);
        }
    }
    // Following what each needs from the first path leads round a cycle.
    std::vector<std::size_t> walk;
    std::unordered_map<std::size_t, std::size_t> step;
    for (std::size_t at = remainder.empty() ? 0 : remainder.front(); !remainder.empty();) {
        if (const auto seen = step.find(at); seen != step.end()) {
            walk.erase(walk.begin(), walk.begin() + static_cast<std::ptrdiff_t>(seen->second));
            break;
        }
        step.emplace(at, walk.size());
        walk.push_back(at);
        const auto next = needs.find(at);
        if (next == needs.end())
            return std::nullopt;
        at = next->second;
    }
    if (walk.empty())
        return std::nullopt;
    const PathNode& first = valued[walk.front()]->last();
    const Token firstToken = first.getNameToken();
    auto named = [&](std::size_t index) {
        const PathNode& member = valued[index]->last();
        const std::string line = std::to_string(member.getNameToken().line);
        return valued[index]->toSymbolString() + " (" +
               (member.getSourceId() == first.getSourceId() ? "line " + line : member.getSourceId() + ":" + line) +
               ")";
    };
    std::string text = valued[walk.front()]->toSymbolString();
    if (walk.size() == 1) {
        text += " needs itself";
    } else {
        for (std::size_t k = 1; k < walk.size(); ++k)
            text += (k == 1 ? " needs " : ", which needs ") + named(walk[k]);
        text += ", which needs " + valued[walk.front()]->toSymbolString() + " again";
    }
    return ErrorNote(text, firstToken.line, firstToken.column, first.getSourceId());
}

}  // namespace Korvo
