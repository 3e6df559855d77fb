#pragma once
// A fork made while another thread holds a lock on purpose. The holder lets
// go only once the fork has begun, and then not before the parent is back
// from it, unless the fork waits for the lock (a fifth of a second): a lock
// that a fork does not wait for is always held in the child. The child runs
// the work that needs the lock and ends; one that hangs is ended after ten
// seconds.

#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace KorvoTest {

class ForkWhileHeld {
public:
    // `hold` takes the lock, calls the function it is given while holding
    // it, and lets go. The child's exit status: 0 when `inChild` finished.
    static int status(const std::function<void(const std::function<void()>&)>& hold,
                      const std::function<void()>& inChild) {
        ForkWhileHeld fork;
        std::thread holder([&] { hold([&] { fork.waitForTheFork(); }); });
        fork.waitUntil(fork.held_);
        current() = &fork;
        const pid_t child = ::fork();
        if (child == 0) {
            ::alarm(10);
            inChild();
            ::_exit(0);
        }
        current() = nullptr;
        fork.set(fork.back_);
        holder.join();
        int status = -1;
        ::waitpid(child, &status, 0);
        return status;
    }

private:
    static std::atomic<ForkWhileHeld*>& current() {
        static std::atomic<ForkWhileHeld*> fork{nullptr};
        // Made after the handlers of the code under test, so run before them.
        static const int registered = pthread_atfork(&forkBegins, nullptr, nullptr);
        (void)registered;
        return fork;
    }
    static void forkBegins() {
        if (ForkWhileHeld* fork = current()) {
            fork->set(fork->begun_);
        }
    }

    void waitForTheFork() {
        set(held_);
        waitUntil(begun_);
        std::unique_lock<std::mutex> hold(mutex_);
        changed_.wait_for(hold, std::chrono::milliseconds(200), [&] { return back_; });
    }
    void set(bool& flag) {
        const std::lock_guard<std::mutex> hold(mutex_);
        flag = true;
        changed_.notify_all();
    }
    void waitUntil(const bool& flag) {
        std::unique_lock<std::mutex> hold(mutex_);
        changed_.wait(hold, [&] { return flag; });
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    bool begun_ = false;
    bool back_ = false;
};

}  // namespace KorvoTest
