/*
 * Finds out whether a name is held somewhere in a model's chain of bases by jumping instead of
 * walking. entryOf() makes the entries of a chain from its end upwards, each with a depth and jump
 * pointers, and listNames() later maps names to the models holding them. holds() then takes the
 * holders of a name and checks for each whether it sits on the chain at its depth. Chains that
 * loop get no entry and are passed to the models' own methods.
 */
#include "korvo.analysis/BaseChainIndex.h"

#include <algorithm>
#include <unordered_set>

#include "korvo.nodes/ModelDeclaration.h"

namespace Korvo {

const BaseChainIndex::Entry* BaseChainIndex::entryOf(const ModelDeclaration& model) {
    if (const auto found = entries.find(&model); found != entries.end())
        return &found->second;
    if (loops.count(&model) != 0)
        return nullptr;
    // The models up to the first one known, or the end of the chain.
    std::vector<const ModelDeclaration*> pending;
    std::unordered_set<const ModelDeclaration*> seen;
    for (const ModelDeclaration* at = &model; at && entries.count(at) == 0; at = at->getExtends().get()) {
        if (!seen.insert(at).second || loops.count(at) != 0) {
            // A chain that loops is answered by the models themselves.
            for (const ModelDeclaration* looping : pending)
                loops.insert(looping);
            return nullptr;
        }
        pending.push_back(at);
    }
    // pending runs from the model towards its bases, so it is added backwards: add() reads the
    // entry of the base and needs it to exist.
    for (auto it = pending.rbegin(); it != pending.rend(); ++it)
        add(**it);
    return &entries.at(&model);
}

void BaseChainIndex::add(const ModelDeclaration& model) {
    Entry entry{0, {}, model.longestOwnSymbol()};
    if (const ModelDeclaration* base = model.getExtends().get()) {
        const Entry& below = entries.at(base);
        entry.depth = below.depth + 1;
        entry.longest = std::max(entry.longest, below.longest);
        entry.up.push_back(base);
        // up grows while the loop runs: 2^k steps from the base 2^k steps up give the one 2^(k+1)
        // steps up. A model at depth 5 gets the bases at depths 4, 3 and 1, then stops because the
        // one at depth 1 has no up[2].
        for (std::size_t k = 0; k < entry.up.size(); ++k) {
            const auto& next = entries.at(entry.up[k]).up;
            if (k >= next.size())
                break;
            entry.up.push_back(next[k]);
        }
    }
    unlisted.push_back(&model);
    entries.emplace(&model, std::move(entry));
}

void BaseChainIndex::listNames() {
    for (const ModelDeclaration* model : unlisted) {
        if (table == Table::NewSymbols)
            model->forEachOwnNewSymbol([&](const std::string& name) { holders[name].push_back(model); });
        else
            model->forEachOwnExtendedSymbol([&](const std::string& name) { holders[name].push_back(model); });
    }
    unlisted.clear();
}

const ModelDeclaration* BaseChainIndex::baseAbove(const ModelDeclaration& model, std::size_t steps) const {
    // Each set bit of steps takes one jump: 5 is binary 101, so it goes 1 step and then 4. The
    // steps must not exceed the model's depth, or up[k] would not exist.
    const ModelDeclaration* at = &model;
    for (std::size_t k = 0; steps != 0 && at; ++k, steps >>= 1)
        if (steps & 1)
            at = entries.at(at).up[k];
    return at;
}

bool BaseChainIndex::holds(const ModelDeclaration& model, const std::string& name) {
    const Entry* entry = entryOf(model);
    if (!entry)
        return table == Table::NewSymbols ? model.hasNewSymbol(name) : model.isExtendedSymbol(name);
    if (!unlisted.empty())
        listNames();
    const auto found = holders.find(name);
    if (found == holders.end())
        return false;
    for (const ModelDeclaration* holder : found->second) {
        // A holder can be on the chain only as the base at its own depth, so one jump decides. The
        // depth test comes first to keep the unsigned subtraction from wrapping.
        const std::size_t depth = entries.at(holder).depth;
        if (depth <= entry->depth && baseAbove(model, entry->depth - depth) == holder)
            return true;
    }
    return false;
}

bool BaseChainIndex::heldAbove(const ModelDeclaration* model, const std::string& name) {
    const ModelDeclaration* base = model ? model->getExtends().get() : nullptr;
    return base && holds(*base, name);
}

std::size_t BaseChainIndex::longestSymbol(const ModelDeclaration& model) {
    const Entry* entry = entryOf(model);
    return entry ? entry->longest : model.longestSymbolInChain();
}

}  // namespace Korvo
