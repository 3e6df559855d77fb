#pragma once
// Loads one bundle, with the bundles its config.korvo depends on, through the
// project's loading context, and runs the analysis over their model text.

#include <filesystem>
#include <string>
#include <vector>

#include "korvo.core.api/KorvoContext.h"
#include "korvo.nodes/BundleConfig.h"
#include "korvo.nodes/NodePtrs.h"

namespace Korvo::BundleGen {

class BundleLoader {
public:
    // Loads <root>/<bundle>. Throws std::runtime_error when the bundle or a
    // dependency is not found under root, and, with every diagnostic worded,
    // when the model text has a syntax or analysis error.
    BundleLoader(const std::filesystem::path& root, const std::string& bundle);

    const Bundle::BundleConfig& config() const { return bundleConfig; }
    // The analysed documents of the bundle itself and of its dependencies, in load order.
    std::vector<DocPtr> ownDocuments() const;
    std::vector<DocPtr> dependencyDocuments() const;

private:
    std::vector<DocPtr> documents(bool own) const;

    Core::Api::KorvoContext context;
    Bundle::BundleConfig bundleConfig;
};

}  // namespace Korvo::BundleGen
