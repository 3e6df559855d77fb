/*
 * Two searches lead to a bundle here: a climb through parent directories from a path, and a scan,
 * one level deep, of listed entries. Both test a directory with findKorvoConfigInDirectory and
 * pass what they find to readKorvoConfig, which also walks the bundle's tree, so a returned
 * BundleConfig already has its files collected. Existence checks go through resolvedStatus, so a
 * broken link counts as absent, whereas a malformed configuration throws out of the search.
 */
#include "korvo.bundle/FindBundle.h"

#include <set>

#include <spdlog/spdlog.h>

#include "korvo.bundle/KorvoConfigReader.h"
#include "korvo.bundle/ResolvedStatus.h"
#include "korvo.bundle/SortedListing.h"

namespace fs = std::filesystem;

namespace Korvo::Bundle {

using Internal::resolvedStatus;

std::optional<fs::path> findKorvoConfigInDirectory(const fs::path& directory) {
    if (!fs::exists(resolvedStatus(directory))) {
        SPDLOG_DEBUG("Directory not found {}, ignoring...", directory.string());
        return std::nullopt;
    }
    auto config = directory / "config.korvo";
    if (fs::exists(resolvedStatus(config))) {
        SPDLOG_DEBUG("config.korvo found in {}", directory.string());
        return config;
    }
    SPDLOG_TRACE("No config.korvo found in {}", directory.string());
    return std::nullopt;
}

std::optional<fs::path> findKorvoConfigFromDirectory(const fs::path& start) {
    fs::path current = start;
    while (true) {
        if (auto config = findKorvoConfigInDirectory(current)) {
            return config;
        }
        // The climb stops where parent_path gives back its input: at "/" for an absolute path, at
        // the empty path for a relative one. So "a/b" tries "a/b", "a" and "", and goes no higher.
        fs::path parent = current.parent_path();
        if (parent == current) {
            return std::nullopt;
        }
        current = parent;
    }
}

std::optional<BundleConfig> FindBundle::findBundleFrom(const fs::path& path) {
    std::optional<fs::path> config;
    const fs::file_status status = resolvedStatus(path);
    if (fs::is_directory(status)) {
        config = findKorvoConfigFromDirectory(path);
    } else if (fs::is_regular_file(status) && path.filename() == "config.korvo") {
        config = path;
    } else if (path.has_parent_path()) {
        // Any other path, even one that does not exist, starts the climb at its parent.
        config = findKorvoConfigFromDirectory(path.parent_path());
    }
    if (!config) {
        SPDLOG_DEBUG("No bundle found from: {}", path.string());
        return std::nullopt;
    }
    SPDLOG_DEBUG("Found bundle: {}", config->string());
    return readKorvoConfig(*config);
}

namespace {

// The bundle roots an entry contributes: itself when it is one, else its
// immediate sub-directories that are. A missing entry contributes none.
std::vector<fs::path> configsOfEntry(const std::string& entry) {
    SPDLOG_TRACE("Looking for bundles in {}", entry);
    if (auto config = findKorvoConfigInDirectory(entry)) {
        return {*config};
    }
    std::vector<fs::path> configs;
    // The lookup above gives nullopt both for a missing entry and for a directory without a
    // configuration; they are told apart here because listing a missing directory throws.
    if (!fs::exists(resolvedStatus(entry))) {
        return configs;
    }
    for (const auto& listed : Internal::sortedListing(entry)) {
        SPDLOG_TRACE("Iterating {}", listed.string());
        if (fs::is_directory(resolvedStatus(listed))) {
            if (auto config = findKorvoConfigInDirectory(listed)) {
                configs.push_back(*config);
            }
        }
    }
    return configs;
}

} // namespace

std::optional<BundleConfig> FindBundle::findBundle(const std::string& name, const std::vector<std::string>& paths) {
    for (const auto& entry : paths) {
        for (const auto& config : configsOfEntry(entry)) {
            SPDLOG_DEBUG("Bundle found at: {}", config.string());
            // The name is known only after a full read, tree walk included, so a malformed
            // configuration met before the wanted bundle ends the search with an exception.
            auto bundle = readKorvoConfig(config);
            if (bundle.name == name) {
                return bundle;
            }
        }
    }
    SPDLOG_DEBUG("No bundle found with name: {}", name);
    return std::nullopt;
}

std::vector<BundleConfig> FindBundle::resolveBundleConfigFromPaths(const std::vector<std::string>& paths,
                                                                   std::vector<fs::path>* walked) {
    std::vector<BundleConfig> bundles;
    std::set<fs::path> seen;
    for (const auto& entry : paths) {
        for (const auto& config : configsOfEntry(entry)) {
            // Spellings such as "lib" and "x/../lib" canonicalise to one path, so the second is
            // skipped before it is read; the bundle keeps the spelling met first.
            if (!seen.insert(fs::weakly_canonical(config)).second) {
                continue;
            }
            SPDLOG_DEBUG("Bundle found at: {}", config.string());
            bundles.push_back(readKorvoConfig(config, walked));
        }
    }
    return bundles;
}

} // namespace Korvo::Bundle
