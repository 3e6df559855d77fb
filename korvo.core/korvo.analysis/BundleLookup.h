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
};

}  // namespace Korvo::Analysis
