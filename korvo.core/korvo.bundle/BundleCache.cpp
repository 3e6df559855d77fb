/*
 * Serves a load in two steps: resolve finds the bundle configurations along a list of entries, and
 * snapshot turns that result into a BundleSnapshot. Both search a short list under the mutex, move
 * a match to the front, hand it out only while its files are unchanged and erase it otherwise. The
 * work for a miss, searching the disk or making a snapshot, runs with the mutex released. The
 * mutex is not recursive, so forgetAll and the list helpers rely on the caller's lock, while
 * isEnabled must be called without it.
 */
#include "korvo.bundle/BundleCache.h"

#include <spdlog/spdlog.h>

#include <chrono>
#include <filesystem>
#include <system_error>

#include "korvo.bundle/FindBundle.h"
#include "korvo.utils/Files.h"

namespace fs = std::filesystem;

namespace Korvo::Bundle {

namespace {

constexpr std::size_t kBundlePathsKept = 4;

// What finding the bundles read: each entry, the directories listed in an
// entry that is no bundle root (a configuration added to one changes its
// time), each configuration file, and every directory walked in each bundle,
// whose listings give the bundle's files.
Bundle::FileStamps stampDiscovery(const std::vector<std::string>& entries,
                                  const std::vector<Bundle::BundleConfig>& bundles,
                                  const std::vector<fs::path>& walked,
                                  std::chrono::system_clock::time_point began) {
    Bundle::FileStamps stamps(began);
    for (const auto& entry : entries) {
        stamps.add(entry);
        std::error_code error;
        if (!fs::is_directory(entry, error) || fs::exists(fs::path(entry) / "config.korvo", error)) {
            continue;
        }
        // A directory that cannot be listed, or a listing that fails midway, ends the loop without
        // throwing; the stamps added so far stay.
        for (fs::directory_iterator it(entry, error), end; !error && it != end; it.increment(error)) {
            std::error_code kind;
            if (fs::is_directory(it->path(), kind)) {
                stamps.add(it->path());
            }
        }
    }
    for (const auto& bundle : bundles) {
        stamps.add(bundle.configPath);
    }
    for (const auto& directory : walked) {
        stamps.add(directory);
    }
    return stamps;
}

// Moves the first match to the front by splice, which relinks the node without copying it, and
// returns it, or end() when nothing matches. The caller holds the mutex.
template <typename List, typename Match>
typename List::iterator findAndRaise(List& list, Match match) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (match(*it)) {
            list.splice(list.begin(), list, it);
            return list.begin();
        }
    }
    return list.end();
}

// Puts `item` first and forgets the least recently used beyond the kept number.
template <typename List, typename Item>
void keepFirst(List& list, Item&& item) {
    list.push_front(std::forward<Item>(item));
    if (list.size() > kBundlePathsKept) {
        list.pop_back();
    }
}

}  // namespace

BundleCache& BundleCache::instance() {
    static BundleCache cache;
    return cache;
}

void BundleCache::setEnabled(bool on) {
    std::lock_guard<std::mutex> lock(mutex);
    enabled = on;
    if (!on) {
        forgetAll();
    }
}

bool BundleCache::isEnabled() const {
    std::lock_guard<std::mutex> lock(mutex);
    return enabled;
}

void BundleCache::clear() {
    std::lock_guard<std::mutex> lock(mutex);
    forgetAll();
}

void BundleCache::forgetAll() {
    found.clear();
    snapshots.clear();
}

FoundBundles BundleCache::resolve(const std::vector<std::string>& entries) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto kept = findAndRaise(found, [&](const Found& f) { return f.entries == entries; });
        if (kept != found.end()) {
            if (kept->stamps.unchanged()) {
                if (spdlog::should_log(spdlog::level::debug)) {
                    SPDLOG_DEBUG("Bundles along {} unchanged: taken from the cache", Korvo::Internal::join(entries, ":", 0));
                }
                return kept->bundles;
            }
            found.erase(kept);
        }
    }
    // Read before the search starts, so that the stamps carry a time no later than the first file
    // read.
    const auto began = std::chrono::system_clock::now();
    std::vector<fs::path> walked;
    auto bundles = std::make_shared<const std::vector<Bundle::BundleConfig>>(
        Bundle::FindBundle::resolveBundleConfigFromPaths(entries, &walked));
    if (isEnabled()) {
        auto stamps = stampDiscovery(entries, *bundles, walked, began);
        // Only the keeping depends on this test: the bundles found are returned either way, and
        // without an entry the next call searches again.
        if (stamps.trusted()) {
            std::lock_guard<std::mutex> lock(mutex);
            keepFirst(found, Found{entries, bundles, std::move(stamps)});
        }
    }
    return bundles;
}

std::shared_ptr<BundleSnapshot> BundleCache::snapshot(const FoundBundles& bundles) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!enabled) {
            return nullptr;
        }
        auto kept = findAndRaise(snapshots, [&](const auto& s) { return s->covers(bundles); });
        if (kept != snapshots.end()) {
            // A snapshot that fails either test is erased and made anew; callers that still hold
            // it keep it alive through their shared pointer.
            if (!(*kept)->stale() && (*kept)->current()) {
                return *kept;
            }
            snapshots.erase(kept);
        }
    }
    // Made with the mutex released, so other threads can use the cache meanwhile.
    auto made = std::make_shared<BundleSnapshot>(bundles);
    if (made->trusted()) {
        std::lock_guard<std::mutex> lock(mutex);
        keepFirst(snapshots, made);
    }
    return made;
}

}  // namespace Korvo::Bundle
