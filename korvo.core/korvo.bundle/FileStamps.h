#pragma once
// What a cache knows of the files and directories a result was made from:
// for each path, its kind, size, inode and times as they were. A path that
// is gone, or has another kind, size, inode or time, means the result may
// be stale. A directory's times change when an entry is added, removed or
// renamed, so its stamp stands for its listing.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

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
    // Records a directory and every directory below it, links followed,
    // each once.
    void addTree(const std::filesystem::path& directory);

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

    static Stamp stampOf(const std::string& path);

    std::vector<Stamp> stamps;
    std::int64_t trustedBefore;
    bool tooRecent = false;
};

}  // namespace Korvo::Bundle
