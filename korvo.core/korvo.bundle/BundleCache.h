#pragma once
// What stays the same from one load to the next in a process: the bundles
// found along a bundle path, and their model files read, parsed and analysed
// (a BundleSnapshot). Each is kept with the stamps (path, size and times) of
// the files and directories it was made from, and is made again as soon as
// one of them differs: a changed, added or removed bundle file is seen by
// the next load. A few bundle paths are kept at a time, the most recently
// used first. Safe to use from several threads; a load gives exactly the
// results it gives with the cache off.
//
// One for the whole process, because what one load can share with the next
// must outlive the context it was loaded in, and loads mostly come each
// with a context of its own. A test of what loads share derives from
// KorvoTest::FreshProcessState (korvo.core.api/tests/FreshProcessState.h),
// which empties the cache and switches it on before and after each test;
// other tests need nothing, the cache never changing a result.

#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "korvo.bundle/BundleSnapshot.h"
#include "korvo.bundle/FileStamps.h"
#include "korvo.nodes/BundleConfig.h"

namespace Korvo::Bundle {

class BundleCache {
public:
    static BundleCache& instance();

    // On by default. Off, every load finds, reads, parses and analyses the
    // bundles itself; what was kept is forgotten.
    void setEnabled(bool enabled);
    bool isEnabled() const;
    void clear();

    // The bundles along the entries, as FindBundle::resolveBundleConfigFromPaths finds them.
    // Loads that find the same bundles share one list.
    FoundBundles resolve(const std::vector<std::string>& entries);
    // The snapshot of exactly these bundles with their files as they are now,
    // made when there is none; null when the cache is off.
    std::shared_ptr<BundleSnapshot> snapshot(const FoundBundles& bundles);

private:
    BundleCache() = default;
    // Drops every kept bundle path and snapshot; the caller holds the mutex.
    void forgetAll();

    struct Found {
        std::vector<std::string> entries;
        FoundBundles bundles;
        Bundle::FileStamps stamps;
    };

    mutable std::mutex mutex;
    bool enabled = true;
    std::list<Found> found;
    std::list<std::shared_ptr<BundleSnapshot>> snapshots;
};

}  // namespace Korvo::Bundle
