#pragma once
// The bundles a loaded bundle needs: itself, the bundles its configuration
// names as dependencies, theirs, and so on, so that every document read for
// a load finds the bundles it builds on.

#include <string>
#include <unordered_set>
#include <vector>

#include "korvo.nodes/BundleConfig.h"

namespace Korvo::Bundle {

class BundleDependencies {
public:
    // The names reachable from the loaded bundle through the dependency
    // lists of the bundles found (a name found nowhere ends its branch; a
    // cycle is walked once).
    static std::unordered_set<std::string> closure(const std::vector<BundleConfig>& found,
                                                   const BundleConfig& loaded);
};

}  // namespace Korvo::Bundle
