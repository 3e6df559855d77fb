#include "korvo.bundle/FileWatch.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace Korvo::Bundle {

namespace {

constexpr std::uint32_t kChanges = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO |
                                   IN_CREATE | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF;

// A child made by fork shares the parent's queue: whichever reads an event
// first takes it from the other, so a child watches nothing.
std::atomic<bool> forked{false};

void markForked() { forked = true; }

// File systems whose every change is made through this machine's kernel.
bool localType(long type) {
    switch (static_cast<unsigned long>(type)) {
        case 0xEF53UL:      // ext2, ext3, ext4
        case 0x58465342UL:  // xfs
        case 0x9123683EUL:  // btrfs
        case 0x01021994UL:  // tmpfs
        case 0x858458F6UL:  // ramfs
        case 0x794C7630UL:  // overlayfs
        case 0xF2F52010UL:  // f2fs
        case 0x2FC12FC1UL:  // zfs
            return true;
        default:
            return false;
    }
}

}  // namespace

// Never destroyed: caches that outlive it at exit still release their watches.
FileWatch& FileWatch::instance() {
    static FileWatch* const watch = new FileWatch();
    return *watch;
}

FileWatch::FileWatch() : queue(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (queue >= 0) {
        pthread_atfork(nullptr, nullptr, markForked);
    }
}

FileWatch::Watches::~Watches() {
    auto& watch = FileWatch::instance();
    for (const auto& [descriptor, held] : held) {
        watch.release(held.descriptor, held.serial);
    }
}

bool FileWatch::available() {
    return queue >= 0 && !forked;
}

// Without a queue every call is a new generation, so that nothing is ever
// taken as unchanged for want of a report.
std::uint64_t FileWatch::generation() {
    if (forked) {
        return ++changes;
    }
    std::lock_guard<std::mutex> lock(mutex);
    if (queue < 0) {
        return ++changes;
    }
    drain();
    return changes;
}

// Every event but the end of a watch is a change; a watch ends after its
// file went (reported as such) or when it is released here.
void FileWatch::drain() {
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        const ssize_t length = read(queue, buffer, sizeof buffer);
        if (length <= 0) {
            if (length < 0 && errno == EINTR) {
                continue;
            }
            return;
        }
        bool changed = false;
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->mask & IN_IGNORED) {
                watched.erase(event->wd);
            } else {
                changed = true;
            }
        }
        if (changed) {
            ++changes;
        }
    }
}

bool FileWatch::watch(const std::string& path, Watches& into) {
    if (forked) {
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex);
    if (queue < 0) {
        return false;
    }
    const int descriptor = inotify_add_watch(queue, path.c_str(), kChanges);
    if (descriptor < 0) {
        return false;
    }
    auto [entry, added] = watched.try_emplace(descriptor);
    if (added) {
        entry->second.serial = ++serials;
    }
    auto [held, first] = into.held.try_emplace(descriptor, Watches::Held{descriptor, entry->second.serial});
    if (first) {
        ++entry->second.holders;
    } else if (held->second.serial != entry->second.serial) {
        // The descriptor was ended and given out again: hold the new watch.
        held->second.serial = entry->second.serial;
        ++entry->second.holders;
    }
    return true;
}

void FileWatch::release(int descriptor, std::uint64_t serial) {
    if (forked) {
        return;
    }
    std::lock_guard<std::mutex> lock(mutex);
    auto found = watched.find(descriptor);
    if (found == watched.end() || found->second.serial != serial) {
        return;
    }
    if (--found->second.holders == 0) {
        watched.erase(found);
        inotify_rm_watch(queue, descriptor);
    }
}

bool FileWatch::onLocalDisk(const std::string& path, std::uint64_t device) {
    std::lock_guard<std::mutex> lock(mutex);
    auto [entry, added] = local.try_emplace(device, false);
    if (added) {
        struct statfs status {};
        entry->second = ::statfs(path.c_str(), &status) == 0 && localType(status.f_type);
    }
    return entry->second;
}

}  // namespace Korvo::Bundle
