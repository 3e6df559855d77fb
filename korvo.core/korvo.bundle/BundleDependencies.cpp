/*
 * Walks the dependency lists with an explicit stack instead of recursion, starting from the loaded
 * bundle's own list. The stack and the name index hold pointers into the arguments, which must
 * stay unchanged during the call.
 */
#include "korvo.bundle/BundleDependencies.h"

#include <unordered_map>

namespace Korvo::Bundle {

std::unordered_set<std::string> BundleDependencies::closure(const std::vector<BundleConfig>& found,
                                                            const BundleConfig& loaded) {
    // Every bundle of a name is read, so each one's dependencies count.
    std::unordered_multimap<std::string, const BundleConfig*> byName;
    for (const auto& bundle : found) {
        byName.emplace(bundle.name, &bundle);
    }
    std::unordered_set<std::string> reached{loaded.name};
    std::vector<const std::vector<std::string>*> pending{&loaded.dependencies};
    while (!pending.empty()) {
        const std::vector<std::string>* names = pending.back();
        pending.pop_back();
        for (const auto& name : *names) {
            // A name already reached ends the branch: with A loaded and needing B, and B needing
            // A, the result is A and B.
            if (!reached.insert(name).second) {
                continue;
            }
            auto [first, last] = byName.equal_range(name);
            for (auto bundle = first; bundle != last; ++bundle) {
                pending.push_back(&bundle->second->dependencies);
            }
        }
    }
    return reached;
}

}  // namespace Korvo::Bundle
