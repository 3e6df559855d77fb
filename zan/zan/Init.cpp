#include "zan/Init.h"

#include <atomic>

namespace zan {
namespace {

// The engine's run state, one per process.
std::atomic<bool> shutDown{false};

} // namespace

void init() {
    shutDown = false;
}

void shutdown() {
    shutDown = true;
}

bool isShutdown() {
    return shutDown;
}

} // namespace zan
