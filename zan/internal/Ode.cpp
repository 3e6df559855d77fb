#include "internal/Ode.h"

#include "internal/StepGuard.h"

#include <spdlog/spdlog.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

namespace zan::Internal {
namespace {

std::string formatted(const char* msg, va_list ap) {
    char text[512];
    std::vsnprintf(text, sizeof text, msg, ap);
    return text;
}

void logOdeMessage(int errnum, const char* msg, va_list ap) {
    // The direct step that met it is taken again (DynamicsSystem).
    if (errnum == d_ERR_LCP) {
        StepGuard::noteSolverFailure();
        SPDLOG_DEBUG("ODE message {}: {}", errnum, formatted(msg, ap));
        return;
    }
    SPDLOG_WARN("ODE message {}: {}", errnum, formatted(msg, ap));
}

// ODE ends the process when an error or debug handler returns, so these
// throw; the exception unwinds through ODE back to the engine's caller.
[[noreturn]] void throwOdeError(int errnum, const char* msg, va_list ap) {
    std::string text = formatted(msg, ap);
    SPDLOG_ERROR("ODE error {}: {}", errnum, text);
    throw OdeError(text);
}

} // namespace

void ensureOde() {
    static std::once_flag once;
    std::call_once(once, [] {
        dInitODE2(0);
        dSetErrorHandler(&throwOdeError);
        dSetDebugHandler(&throwOdeError);
        dSetMessageHandler(&logOdeMessage);
    });
    thread_local bool threadReady = false;
    if (!threadReady) {
        dAllocateODEDataForThread(dAllocateMaskAll);
        threadReady = true;
    }
}

} // namespace zan::Internal
