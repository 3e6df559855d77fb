#include "korvo.bundle/FileStamps.h"

#include <sys/stat.h>

#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace Korvo::Bundle {

namespace {

// A change this close to the reading might share its clock tick with it.
constexpr std::chrono::seconds kClockMargin{1};

std::int64_t nanoseconds(const struct timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

}  // namespace

bool FileStamps::Stamp::operator==(const Stamp& other) const {
    return mode == other.mode && device == other.device && inode == other.inode && size == other.size &&
           modified == other.modified && changed == other.changed && path == other.path;
}

FileStamps::FileStamps(std::chrono::system_clock::time_point readingBegan)
    : trustedBefore(std::chrono::duration_cast<std::chrono::nanoseconds>(
                        (readingBegan - kClockMargin).time_since_epoch())
                        .count()) {}

// A path that cannot be read is stamped as missing: if it appears later, the
// stamp no longer matches.
FileStamps::Stamp FileStamps::stampOf(const std::string& path) {
    Stamp stamp;
    stamp.path = path;
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return stamp;
    }
    stamp.mode = status.st_mode;
    stamp.device = status.st_dev;
    stamp.inode = status.st_ino;
    stamp.size = status.st_size;
    stamp.modified = nanoseconds(status.st_mtim);
    stamp.changed = nanoseconds(status.st_ctim);
    return stamp;
}

void FileStamps::add(const fs::path& path) {
    stamps.push_back(stampOf(path.string()));
    const Stamp& stamp = stamps.back();
    if (stamp.modified >= trustedBefore) {
        tooRecent = true;
    }
}

void FileStamps::addTree(const fs::path& directory) {
    std::set<fs::path> walked;
    std::vector<fs::path> pending{directory};
    while (!pending.empty()) {
        const fs::path current = std::move(pending.back());
        pending.pop_back();
        std::error_code error;
        if (!walked.insert(fs::weakly_canonical(current, error)).second) {
            continue;
        }
        add(current);
        for (fs::directory_iterator it(current, error), end; !error && it != end; it.increment(error)) {
            std::error_code kind;
            if (fs::is_directory(it->path(), kind)) {
                pending.push_back(it->path());
            }
        }
    }
}

bool FileStamps::unchanged() const {
    for (const auto& stamp : stamps) {
        if (!(stampOf(stamp.path) == stamp)) {
            return false;
        }
    }
    return true;
}

}  // namespace Korvo::Bundle
