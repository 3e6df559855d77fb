#pragma once
// A process-wide mutex that a fork leaves usable in the child: the thread
// that forks takes every such mutex before the fork, in the order they were
// made, and gives them back after it, in the parent and in the child. A child
// therefore never starts with one held by a thread it does not have. The
// default logger's console lock is taken last the same way, as a thread may
// log while it holds one of these. Meant for locks that live as long as the
// program (at namespace scope, or function statics), none taken while
// another is held; a fork waits until each holder lets go.

#include <mutex>

namespace Korvo::Internal {

class ForkSafeMutex {
public:
    ForkSafeMutex();
    ~ForkSafeMutex();
    ForkSafeMutex(const ForkSafeMutex&) = delete;
    ForkSafeMutex& operator=(const ForkSafeMutex&) = delete;

    void lock() { mutex_.lock(); }
    void unlock() { mutex_.unlock(); }
    bool try_lock() { return mutex_.try_lock(); }

private:
    std::mutex mutex_;
};

}  // namespace Korvo::Internal
