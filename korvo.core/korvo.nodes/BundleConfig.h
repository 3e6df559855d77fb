#pragma once
// The description of one bundle: its name, its config.korvo, its model files
// and the names of the bundles it depends on. A plain value, copied freely.

#include <filesystem>
#include <string>
#include <vector>

namespace Korvo::Bundle {

// The name of the configuration of documents that belong to no bundle.
inline constexpr const char* defaultBundleName = "<default>";

struct BundleConfig {
    std::string name;
    std::filesystem::path configPath;
    std::vector<std::filesystem::path> files;
    std::vector<std::string> dependencies;
};

} // namespace Korvo::Bundle
