#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace KorvoGlue {

// The threads that gave up the interpreter lock to run engine code and
// will take it back, and whether the interpreter's exit has begun. Once it
// has, no thread but the one that ends the interpreter may take the lock
// again: that thread waits (up to a bound) for the others to come back.
// Threads are named by the interpreter's thread identifiers.
class AwayThreads {
public:
    using ThreadId = unsigned long;

    // The one of the process, whose lock a fork (os.fork, multiprocessing)
    // finds free in the child, where no thread is away.
    static AwayThreads& process();

    void leave() { count(+1); }
    void comeBack() { count(-1); }
    int away() const;

    // From now on every thread but `ender` is told the interpreter ends.
    void beginEnding(ThreadId ender);
    bool ending(ThreadId self) const { return ending_ && self != ender_; }

    // Waits until no thread is away, at most `bound`; true when none is.
    bool waitUntilAllBack(std::chrono::milliseconds bound);

    // The fork handlers: the forking thread takes the lock first, so that
    // the child never inherits it held by a thread it does not have.
    void beforeFork();
    void afterForkInParent();
    void afterForkInChild();

private:
    void count(int change);

    std::atomic<bool> ending_{false};
    std::atomic<ThreadId> ender_{0};
    mutable std::mutex lock_;
    std::condition_variable back_;
    int away_ = 0;
};

}  // namespace KorvoGlue
