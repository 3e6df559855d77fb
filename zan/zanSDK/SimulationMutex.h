#pragma once
// A simulation's own lock, which its step and every change of what it holds
// take, so that several threads may use one simulation. It is recursive (a
// listener that a step calls may change its simulation) and first come,
// first served: a thread that steps in a loop lets the others in between
// its steps.
//
// A thread that must wait runs the wait hooks around its wait: a host whose
// threads share a lock of their own (an interpreter's) gives it up while
// the thread waits, since the thread that holds the simulation may need it
// to finish. The hooks are the host's, set once.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace zanSDK {

class SimulationMutex {
public:
    struct WaitHooks {
        // Before the wait; what it returns is handed to afterWait.
        void* (*beforeWait)() = nullptr;
        // After the wait, the lock taken. False when the thread must go no
        // further (its host is ending): the lock is given back and the
        // thread waits for the process to end. Should it end the thread
        // instead (by an exception, or by the thread's own unwinding), the
        // lock is given back as well.
        bool (*afterWait)(void* token) = nullptr;
    };
    static void setWaitHooks(WaitHooks hooks);

    SimulationMutex() = default;
    SimulationMutex(const SimulationMutex&) = delete;
    SimulationMutex& operator=(const SimulationMutex&) = delete;

    void lock();
    void unlock();

private:
    static std::atomic<void* (*)()> beforeWait_;
    static std::atomic<bool (*)(void*)> afterWait_;

    // True when this thread holds the lock already (and counts it again).
    bool takeAgain(std::thread::id self);

    std::mutex state_;
    std::condition_variable turn_;
    std::thread::id owner_;
    int depth_ = 0;
    // Tickets in the order of arrival: the holder's ticket is `serving_`.
    std::uint64_t next_ = 0;
    std::uint64_t serving_ = 0;
    int waiting_ = 0;
};

} // namespace zanSDK
