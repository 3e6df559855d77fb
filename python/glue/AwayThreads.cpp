/*
 * Keeps a count of threads under one mutex and wakes the waiter when it drops to zero. The ending
 * flag and the ender's identifier are atomics, read without that mutex. Fork handlers, registered
 * on the first use of process(), hold the mutex across the fork.
 */
#include "AwayThreads.h"

#include <pthread.h>

namespace KorvoGlue {

AwayThreads& AwayThreads::process() {
    static AwayThreads threads;
    static const bool handled = pthread_atfork([] { process().beforeFork(); }, [] { process().afterForkInParent(); },
                                               [] { process().afterForkInChild(); }) == 0;
    (void)handled;
    return threads;
}

int AwayThreads::away() const {
    const std::lock_guard<std::mutex> hold(lock_);
    return away_;
}

void AwayThreads::beginEnding(ThreadId ender) {
    // Stored before the flag: a thread that sees the flag set also sees the ender, so the ender is
    // not told to stay out.
    ender_ = ender;
    ending_ = true;
}

bool AwayThreads::waitUntilAllBack(std::chrono::milliseconds bound) {
    std::unique_lock<std::mutex> hold(lock_);
    return back_.wait_for(hold, bound, [this] { return away_ == 0; });
}

void AwayThreads::beforeFork() { lock_.lock(); }

void AwayThreads::afterForkInParent() { lock_.unlock(); }

void AwayThreads::afterForkInChild() {
    // The child's only thread is the one that forked, holding the
    // interpreter lock.
    away_ = 0;
    lock_.unlock();
}

void AwayThreads::count(int change) {
    const std::lock_guard<std::mutex> hold(lock_);
    away_ += change;
    if (away_ == 0) {
        back_.notify_all();
    }
}

}  // namespace KorvoGlue
