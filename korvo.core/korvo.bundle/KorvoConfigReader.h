#pragma once
// Reads a bundle's config.korvo into a BundleConfig and collects the bundle's
// model files. Malformed configurations throw std::runtime_error.

#include <filesystem>

#include "korvo.nodes/BundleConfig.h"

namespace Korvo::Bundle {

BundleConfig readKorvoConfig(const std::filesystem::path& configPath);

// Appends every .korvo file below directory to config.files, depth first in
// sorted order; each directory and each file is taken once, so links that
// lead back up the tree end the walk instead of repeating it.
void traverseBundleDirectory(BundleConfig& config, const std::filesystem::path& directory);

} // namespace Korvo::Bundle
