#include "internal/Ode.h"

#include <spdlog/spdlog.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace zan::Internal {
namespace {

void logOdeMessage(int errnum, const char* msg, va_list ap) {
    char text[512];
    std::vsnprintf(text, sizeof text, msg, ap);
    SPDLOG_WARN("ODE message {}: {}", errnum, text);
}

} // namespace

void ensureOde() {
    static std::once_flag once;
    std::call_once(once, [] {
        dInitODE2(0);
        dSetMessageHandler(&logOdeMessage);
    });
    thread_local bool threadReady = false;
    if (!threadReady) {
        dAllocateODEDataForThread(dAllocateMaskAll);
        threadReady = true;
    }
}

} // namespace zan::Internal
