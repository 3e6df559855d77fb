#pragma once
// A simulation's own lock, which its step and every change of what it holds
// take, so that several threads may use one simulation. It is recursive (a
// listener that a step calls may change its simulation) and first come,
// first served: a thread that steps in a loop lets the others in between
// its steps. Each object that a simulation may hold with what it holds in
// turn (an assembly, a rigid body, a merged body) has one of its own as well,
// which every change of the object takes, in a simulation or not, and which
// a simulation takes while the object joins or leaves it (see ChangeGuard).
//
// The order of the locks, which every thread keeps, so that none waits for
// another in a circle:
//   1. simulations: a thread holding one takes no other, but for a change
//      that touches two (an object of one given to an object outside both),
//      which takes both, the lower address first;
//   2. assemblies, an assembly before the assemblies below it; one not yet
//      below it (a sub-assembly being added) is only tried, and on failure
//      the change lets go of all it took and starts again;
//   3. rigid bodies and merged bodies, last: whoever holds one takes no
//      other lock.
// A thread that holds a simulation's lock and waits for an object's lies in
// that order; no thread waits for a simulation's lock while it holds an
// object's that it did not take under that simulation's lock.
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
    // True, the lock taken (or counted again), when it is free or this
    // thread's already; false, without waiting, otherwise.
    bool try_lock();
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
