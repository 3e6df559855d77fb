#include "korvo.analysis/BundleLookup.h"

namespace Korvo::Analysis {

std::vector<BundleLookup> BundleLookup::group(const std::vector<std::shared_ptr<DocumentContext>>& records) {
    std::vector<BundleLookup> lookups;
    for (const auto& record : records) {
        auto lookup = lookups.begin();
        while (lookup != lookups.end() && lookup->bundleName != record->bundle->name) {
            ++lookup;
        }
        if (lookup == lookups.end()) {
            lookups.push_back(BundleLookup{record->bundle->name, {}});
            lookup = std::prev(lookups.end());
        }
        lookup->documentContexts.push_back(record);
    }
    return lookups;
}

}  // namespace Korvo::Analysis
