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
    for (fs::path directory = fs::path(path).parent_path(); !directory.empty();) {
        if (watching->directories.count(directory.string()) != 0) {
            break;
        }
        above.push_back(directory.string());
        const fs::path up = directory.parent_path();
        if (up == directory) {
            break;
        }
        directory = up;
    }
    // From the top down, so that each directory is watched before what is below it.
    for (auto it = above.rbegin(); it != above.rend(); ++it) {
        const bool watched = watch.watch(*it, watching->watches);
        watching->directories.emplace(*it, watched);
        if (S_ISLNK(stampOf(*it, false).mode)) {
            watching->linkedAbove.push_back(stampOf(*it));
        }
    }
    const fs::path parent = fs::path(path).parent_path();
    return fs::path(path).is_absolute() && watching->directories[parent.string()] && watch.watch(path, watching->watches);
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

bool FileStamps::allHold(const std::vector<Stamp>& expected) const {
    for (const auto& stamp : expected) {
        if (!(stampOf(stamp.path) == stamp)) {
            return false;
        }
    }
    return true;
}

// While no watched path changed since the stamps were last known to hold,
// only the unwatched ones are compared.
bool FileStamps::unchanged() const {
    if (watching) {
        const std::uint64_t generation = FileWatch::instance().generation();
        if (generation == watching->verified) {
            for (const std::size_t index : unwatched) {
                if (!(stampOf(stamps[index].path) == stamps[index])) {
                    return false;
                }
            }
            return allHold(watching->linkedAbove);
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
