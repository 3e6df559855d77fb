#pragma once
// Finds bundles (directories holding a config.korvo) upward from a path and
// along the bundle path entries.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "korvo.nodes/BundleConfig.h"

namespace Korvo::Bundle {

// The directory's config.korvo, when there is one.
std::optional<std::filesystem::path> findKorvoConfigInDirectory(const std::filesystem::path& directory);
// The nearest config.korvo at or above start, climbing lexically.
std::optional<std::filesystem::path> findKorvoConfigFromDirectory(const std::filesystem::path& start);

class FindBundle {
public:
    // The bundle that owns path: the nearest config.korvo at or above it.
    static std::optional<BundleConfig> findBundleFrom(const std::filesystem::path& path);
    // The first bundle along the entries with that name.
    static std::optional<BundleConfig> findBundle(const std::string& name, const std::vector<std::string>& paths);
    // Every bundle along the entries: an entry that is a bundle root gives that
    // bundle, any other entry its immediate sub-directories that are bundle
    // roots. One bundle is listed once however its path is spelled. The
    // directories walked in the bundles' trees are appended to `walked` when given.
    static std::vector<BundleConfig> resolveBundleConfigFromPaths(const std::vector<std::string>& paths,
                                                                  std::vector<std::filesystem::path>* walked = nullptr);
};

} // namespace Korvo::Bundle
