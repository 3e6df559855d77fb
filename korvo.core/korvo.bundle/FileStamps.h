#pragma once
// What a cache knows of the files and directories a result was made from:
// for each path, its kind, size, inode and times as they were. A path that
// is gone, or has another kind, size, inode or time, means the result may
// be stale. A directory's times change when an entry is added, removed or
// renamed, so its stamp stands for its listing.
//
// Each path, and each directory above it, is also watched (FileWatch) from
// before its stamp is taken: while the kernel reports no change to any
// watched path, the stamps are known to hold without reading them again,
// but for paths that cannot be watched that way (links, relative paths,
// paths the kernel refused to watch), which are compared every time.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "korvo.bundle/FileWatch.h"

namespace Korvo::Bundle {

class FileStamps {
public:
    // Modification times are compared with the time the reading began: a
    // path modified as late as that could be modified again within one tick
    // of the file system's clock without its time showing it, so such
    // stamps are not trusted.
    explicit FileStamps(std::chrono::system_clock::time_point readingBegan = std::chrono::system_clock::now());

    // Records the path as it is now, links followed.
    void add(const std::filesystem::path& path);

    // Every stamp was old enough to tell a later change.
    bool trusted() const { return !tooRecent; }
    // Every recorded path is still as it was.
    bool unchanged() const;
    std::size_t size() const { return stamps.size(); }

private:
    struct Stamp {
        std::string path;
        std::uint32_t mode = 0;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = -1;
        std::int64_t modified = 0;  // nanoseconds since the epoch
        std::int64_t changed = 0;

        bool operator==(const Stamp& other) const;
    };

    // What the watch of these paths holds; shared by copies, as they hold the same stamps.
    struct Watching {
        FileWatch::Watches watches;
        // The generation after which every stamp was last known to hold.
        std::atomic<std::uint64_t> verified{0};
        // Each directory above a recorded path, and each recorded directory:
        // whether a change to its entries is reported.
        std::unordered_map<std::string, bool> directories;
        // Directories above recorded paths that are links: the watch follows
        // them, so a change along their target is not reported.
        std::vector<Stamp> linkedAbove;
    };

    // Links followed, or not.
    static Stamp stampOf(const std::string& path, bool follow = true);
    // Watches the directories above the path that are not watched yet, then
    // the path; false when a change of the path could go unreported.
    bool watchAlong(const std::string& path);
    // Whether the path's stamp is still the one recorded.
    static bool holds(const Stamp& stamp);
    static bool allHold(const std::vector<Stamp>& expected);

    std::vector<Stamp> stamps;
    std::vector<std::size_t> unwatched;  // stamps compared even when no change was reported
    std::shared_ptr<Watching> watching;  // null: every stamp is compared every time
    std::int64_t trustedBefore;
    bool tooRecent = false;
};

}  // namespace Korvo::Bundle
