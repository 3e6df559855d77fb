/*
 * A lock that one thread may take repeatedly and that serves waiting threads in order of arrival.
 * Each newcomer draws a ticket from next_ and owns the lock once serving_ reaches it. state_
 * guards this bookkeeping and is released while the wait hooks run.
 */
#include "zanSDK/SimulationMutex.h"

#include <chrono>

namespace zanSDK {

std::atomic<void* (*)()> SimulationMutex::beforeWait_{nullptr};
std::atomic<bool (*)(void*)> SimulationMutex::afterWait_{nullptr};

void SimulationMutex::setWaitHooks(WaitHooks hooks) {
    beforeWait_ = hooks.beforeWait;
    afterWait_ = hooks.afterWait;
}

bool SimulationMutex::takeAgain(std::thread::id self) {
    if (depth_ > 0 && owner_ == self) {
        ++depth_;
        return true;
    }
    return false;
}

void SimulationMutex::lock() {
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock<std::mutex> state(state_);
    if (takeAgain(self)) return;
    const std::uint64_t ticket = next_++;
    if (ticket == serving_) {
        owner_ = self;
        depth_ = 1;
        return;
    }
    void* (*const beforeWait)() = beforeWait_;
    bool (*const afterWait)(void*) = afterWait_;
    // The turn may come while beforeWait runs; the wait below checks its condition first, so that
    // wake-up is not lost.
    state.unlock();
    void* token = beforeWait ? beforeWait() : nullptr;
    state.lock();
    ++waiting_;
    turn_.wait(state, [&] { return serving_ == ticket; });
    --waiting_;
    owner_ = self;
    depth_ = 1;
    state.unlock();
    if (!afterWait) return;
    bool goOn = false;
    try {
        goOn = afterWait(token);
    } catch (...) {
        // The thread ends here (its own unwinding included): it must not
        // keep the simulation.
        unlock();
        throw;
    }
    if (!goOn) {
        unlock();
        // A thread told not to go on has given the lock up and sleeps for good, as returning would
        // suggest it held it.
        for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
    }
}

bool SimulationMutex::try_lock() {
    const std::thread::id self = std::this_thread::get_id();
    const std::lock_guard<std::mutex> state(state_);
    if (takeAgain(self)) return true;
    if (next_ != serving_) return false;
    ++next_;
    owner_ = self;
    depth_ = 1;
    return true;
}

void SimulationMutex::unlock() {
    std::unique_lock<std::mutex> state(state_);
    if (--depth_ > 0) return;
    owner_ = std::thread::id();
    ++serving_;
    const bool wake = waiting_ > 0;
    state.unlock();
    // Wakes all waiters, since only the one with the served ticket can proceed.
    if (wake) turn_.notify_all();
}

} // namespace zanSDK
