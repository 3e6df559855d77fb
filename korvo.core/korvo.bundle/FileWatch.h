#pragma once
// The kernel's word on changes to watched files and directories, for the
// whole process: a watched path that is written, has its attributes
// changed, is moved or removed, or (a directory) gains, loses or renames an
// entry, bumps a generation count. While the count stays the same, nothing
// watched has changed, and stamps taken of the watched paths need not be
// compared again. Where the kernel cannot watch (no inotify, no watches
// left, a file system whose changes may come from another machine, a child
// process that shares the parent's queue) nothing is watched, and callers
// compare their stamps as before.
//
// One for the whole process, because the kernel grants each user a limited
// number of queues and of watches: one queue serves every stamp, and a path
// watched for several holds one watch. A test needs no reset, and there is
// none: it stamps only its own temporary tree and never counts on the value
// of a generation, which a watched change anywhere in the process bumps;
// such a change only makes stamps be compared again, never makes a changed
// path look unchanged. The watches a test's stamps hold go with them.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace Korvo::Bundle {

class FileWatch {
public:
    static FileWatch& instance();

    // What one caller watches: released when the last copy goes.
    class Watches;

    // Whether paths can be watched in this process.
    bool available();

    // The count of changes seen so far, after taking in what the kernel
    // reported since the last call.
    std::uint64_t generation();

    // Watches the path, links followed; false when it cannot.
    bool watch(const std::string& path, Watches& into);
    // Whether every change to files of this device reaches this machine's
    // kernel, so that a watch on them misses nothing.
    bool onLocalDisk(const std::string& path, std::uint64_t device);

    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

private:
    FileWatch();
    ~FileWatch() = delete;

    struct Watched {
        int holders = 0;
        std::uint64_t serial = 0;
    };

    void release(int descriptor, std::uint64_t serial);
    void drain();

    std::mutex mutex;
    int queue = -1;
    std::atomic<std::uint64_t> changes{0};
    std::uint64_t serials = 0;
    std::unordered_map<int, Watched> watched;      // by watch descriptor
    std::unordered_map<std::uint64_t, bool> local;  // by device: changes reach this machine's kernel
};

class FileWatch::Watches {
public:
    Watches() = default;
    ~Watches();
    Watches(const Watches&) = delete;
    Watches& operator=(const Watches&) = delete;

private:
    friend class FileWatch;
    struct Held {
        int descriptor;
        std::uint64_t serial;
    };
    std::unordered_map<int, Held> held;  // each descriptor once
};

}  // namespace Korvo::Bundle
