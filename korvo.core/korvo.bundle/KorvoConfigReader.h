#pragma once
// Reads a bundle's config.korvo into a BundleConfig and collects the bundle's
// model files. Malformed configurations throw std::runtime_error.

#include <filesystem>
#include <vector>

#include "korvo.nodes/BundleConfig.h"

namespace Korvo::Bundle {

// Each directory of the bundle's tree that the walk took (see
// traverseBundleDirectory) is appended to `walked` when given.
BundleConfig readKorvoConfig(const std::filesystem::path& configPath,
                             std::vector<std::filesystem::path>* walked = nullptr);

// Appends every .korvo file below directory to config.files, depth first in
// sorted order; each directory and each file is taken once, so links that
// lead back up the tree end the walk instead of repeating it.
void traverseBundleDirectory(BundleConfig& config, const std::filesystem::path& directory,
                             std::vector<std::filesystem::path>* walked = nullptr);

} // namespace Korvo::Bundle
