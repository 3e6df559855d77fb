#pragma once
// The assemblies of an engine assembly tree in the two orders its readers
// walk them, listed with a stack of their own rather than by recursion, so
// that a tree of any depth is read. The tree holds what is listed.

#include <algorithm>
#include <cstddef>
#include <vector>

#include "zanSDK/Assembly.h"

namespace KorvoZan::Internal {

// HoldersFirst lists an assembly before those below it, MembersFirst after
// them; either way sub-assemblies come in the order added.
enum class AssemblyOrder { HoldersFirst, MembersFirst };

// The assembly and every assembly below it. Members first is holders first
// taken backwards, with the sub-assemblies of each taken backwards too.
inline std::vector<const zanSDK::Assembly*> listAssemblies(const zanSDK::Assembly& root, AssemblyOrder order) {
    const bool holdersFirst = order == AssemblyOrder::HoldersFirst;
    std::vector<const zanSDK::Assembly*> listed;
    std::vector<const zanSDK::Assembly*> pending{&root};
    while (!pending.empty()) {
        const zanSDK::Assembly* next = pending.back();
        pending.pop_back();
        listed.push_back(next);
        const auto& below = next->getAssemblies();
        for (std::size_t i = 0; i < below.size(); ++i) {
            pending.push_back(below[holdersFirst ? below.size() - 1 - i : i].get());
        }
    }
    if (!holdersFirst) {
        std::reverse(listed.begin(), listed.end());
    }
    return listed;
}

}  // namespace KorvoZan::Internal
