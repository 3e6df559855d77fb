#pragma once
// The first step of a bundle parse, where the documents come from their
// files (BundleSource chooses): the model files of the bundle being loaded
// and of the bundles it depends on, directly or through their own
// dependencies, become new, unparsed document records.

#include <memory>
#include <vector>

#include "korvo.nodes/BundleConfig.h"
#include "korvo.nodes/DocumentContext.h"

namespace Korvo::Bundle {

class BundleFileReader {
public:
    // Walks the bundles found in their order; every bundle whose name is the
    // loaded one or one it depends on contributes all of its files that
    // the records do not hold yet, so a second parse in one context adds no
    // document twice. An unreadable file throws; the records appended before
    // it stay.
    static void read(const std::vector<Bundle::BundleConfig>& found, const Bundle::BundleConfig& loaded,
                     std::vector<std::shared_ptr<DocumentContext>>& records);
};

}  // namespace Korvo::Bundle
