#include "korvo.bundle/FileStamps.h"

#include <sys/stat.h>

#include <algorithm>
#include <utility>

namespace fs = std::filesystem;

namespace Korvo::Bundle {

namespace {

// A change this close to the reading might share its clock tick with it.
constexpr std::chrono::seconds kClockMargin{1};

std::int64_t nanoseconds(const struct timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

// The directory a path names its entry in, spelled as the path spells it:
// "/" for an entry of the root, empty for a name alone.
std::string parentOf(const std::string& path) {
    std::size_t end = path.size();
    while (end > 1 && path[end - 1] == '/') {
        --end;
    }
    const std::size_t slash = path.rfind('/', end - 1);
    if (slash == std::string::npos) {
        return std::string();
    }
    std::size_t parent = slash;
    while (parent > 0 && path[parent - 1] == '/') {
        --parent;
    }
    return parent == 0 ? std::string("/") : path.substr(0, parent);
}

}  // namespace

bool FileStamps::Stamp::operator==(const Stamp& other) const {
    return mode == other.mode && device == other.device && inode == other.inode && size == other.size &&
           modified == other.modified && changed == other.changed && path == other.path;
}

FileStamps::FileStamps(std::chrono::system_clock::time_point readingBegan)
    : trustedBefore(std::chrono::duration_cast<std::chrono::nanoseconds>(
                        (readingBegan - kClockMargin).time_since_epoch())
                        .count()) {
    auto& watch = FileWatch::instance();
    if (watch.available()) {
        watching = std::make_shared<Watching>();
        watching->verified = watch.generation();
    }
}

// A path that cannot be read is stamped as missing: if it appears later, the
// stamp no longer matches.
FileStamps::Stamp FileStamps::stampOf(const std::string& path, bool follow) {
    Stamp stamp;
    stamp.path = path;
    struct stat status {};
    if ((follow ? ::stat(path.c_str(), &status) : ::lstat(path.c_str(), &status)) != 0) {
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

bool FileStamps::watchAlong(const std::string& path) {
    auto& watch = FileWatch::instance();
    std::vector<std::string> above;
    for (std::string directory = parentOf(path); !directory.empty();) {
        if (watching->directories.count(directory) != 0) {
            break;
        }
        above.push_back(directory);
        std::string up = parentOf(directory);
        if (up == directory) {
            break;
        }
        directory = std::move(up);
    }
    // From the top down, so that each directory is watched before what is below it.
    for (auto it = above.rbegin(); it != above.rend(); ++it) {
        const bool watched = watch.watch(*it, watching->watches);
        watching->directories.emplace(*it, watched);
        if (S_ISLNK(stampOf(*it, false).mode)) {
            watching->linkedAbove.push_back(stampOf(*it));
        }
    }
    if (path.empty() || path.front() != '/') {
        return false;
    }
    const auto parent = watching->directories.find(parentOf(path));
    return parent != watching->directories.end() && parent->second && watch.watch(path, watching->watches);
}

void FileStamps::add(const fs::path& path) {
    const std::string text = path.string();
    const bool watched = watching && watchAlong(text);
    Stamp stamp = stampOf(text, false);
    const bool link = S_ISLNK(stamp.mode);
    if (link) {
        stamp = stampOf(text);
    }
    if (!watched || link) {
        unwatched.push_back(stamps.size());
    }
    if (watching && S_ISDIR(stamp.mode)) {
        watching->directories[text] = watched;
    }
    if (watching && stamp.mode != 0 && !FileWatch::instance().onLocalDisk(text, stamp.device)) {
        watching.reset();
    }
    stamps.push_back(std::move(stamp));
    if (stamps.back().modified >= trustedBefore) {
        tooRecent = true;
    }
}

bool FileStamps::holds(const Stamp& stamp) {
    return stampOf(stamp.path) == stamp;
}

bool FileStamps::allHold(const std::vector<Stamp>& expected) {
    return std::all_of(expected.begin(), expected.end(), holds);
}

// While no watched path changed since the stamps were last known to hold,
// only the unwatched ones are compared.
bool FileStamps::unchanged() const {
    if (watching) {
        const std::uint64_t generation = FileWatch::instance().generation();
        if (generation == watching->verified) {
            const bool unwatchedHold = std::all_of(unwatched.begin(), unwatched.end(),
                                                   [this](std::size_t index) { return holds(stamps[index]); });
            return unwatchedHold && allHold(watching->linkedAbove);
        }
        if (!allHold(stamps) || !allHold(watching->linkedAbove)) {
            return false;
        }
        watching->verified = generation;
        return true;
    }
    return allHold(stamps);
}

}  // namespace Korvo::Bundle
