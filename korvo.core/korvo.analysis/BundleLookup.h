#pragma once
// The documents of one bundle, in load order: the unit in which the analysis
// context sees the documents of a loading session.

#include <memory>
#include <string>
#include <vector>

#include "korvo.nodes/DocumentContext.h"

namespace Korvo::Analysis {

struct BundleLookup {
    std::string bundleName;
    std::vector<std::shared_ptr<DocumentContext>> documentContexts;

    // The records grouped by the name of their bundle: the groups in the
    // order each name first occurs, the records of a group in their order.
    static std::vector<BundleLookup> group(const std::vector<std::shared_ptr<DocumentContext>>& records);
};

}  // namespace Korvo::Analysis
