#include "korvo.utils/ForkSafeMutex.h"

#include <pthread.h>

#include <algorithm>
#include <vector>

#include <spdlog/details/console_globals.h>

namespace Korvo::Internal {

// Whether a fork's preparation holds the console lock. Each module that
// carries this code has a registry of its own, and the first of them to
// prepare a fork takes the lock. The flag is one for the process wherever
// the lock is, both being statics of inline functions.
inline bool& consoleHeldForFork() {
    static bool held = false;
    return held;
}

namespace {

// Every fork-safe mutex of the program or module, in the order made. Never
// destroyed, so that a fork while the program ends still finds it whole.
struct Registry {
    std::mutex change;
    std::vector<ForkSafeMutex*> mutexes;
    bool holdsConsole = false;

    static Registry& one() {
        static Registry* registry = [] {
            auto* made = new Registry;
            pthread_atfork(&beforeFork, &afterFork, &afterFork);
            return made;
        }();
        return *registry;
    }

    static void beforeFork() {
        Registry& registry = one();
        registry.change.lock();
        for (ForkSafeMutex* mutex : registry.mutexes) {
            mutex->lock();
        }
        // Last, as a thread may log while it holds one of the others.
        registry.holdsConsole = !consoleHeldForFork();
        if (registry.holdsConsole) {
            spdlog::details::console_mutex::mutex().lock();
            consoleHeldForFork() = true;
        }
    }

    // In the parent and in the child alike: the thread that forked holds
    // them all, and is the child's only thread.
    static void afterFork() {
        Registry& registry = one();
        if (registry.holdsConsole) {
            consoleHeldForFork() = false;
            spdlog::details::console_mutex::mutex().unlock();
            registry.holdsConsole = false;
        }
        for (auto mutex = registry.mutexes.rbegin(); mutex != registry.mutexes.rend(); ++mutex) {
            (*mutex)->unlock();
        }
        registry.change.unlock();
    }
};

}  // namespace

ForkSafeMutex::ForkSafeMutex() {
    Registry& registry = Registry::one();
    const std::lock_guard<std::mutex> hold(registry.change);
    registry.mutexes.push_back(this);
}

ForkSafeMutex::~ForkSafeMutex() {
    Registry& registry = Registry::one();
    const std::lock_guard<std::mutex> hold(registry.change);
    registry.mutexes.erase(std::find(registry.mutexes.begin(), registry.mutexes.end(), this));
}

}  // namespace Korvo::Internal
