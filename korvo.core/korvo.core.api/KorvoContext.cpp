/*
 * Forwards calls to KorvoContextInternal, which holds the state. Bundle paths come from the caller
 * or else from the KORVO_BUNDLE_PATH environment variable, split at path_sep.
 */
#include "korvo.core.api/KorvoContext.h"

#include <cstdlib>

#include <spdlog/spdlog.h>

#include "korvo.core.api/KorvoContextInternal.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.utils/Files.h"

namespace Korvo::Core::Api {

KorvoContext::KorvoContext(const std::vector<std::string>& bundlePaths)
    : internal(std::make_unique<KorvoContextInternal>(bundlePaths)) {}

KorvoContext::KorvoContext() : internal(std::make_unique<KorvoContextInternal>(deriveBundlePaths())) {}

// Defined here, where KorvoContextInternal is a complete type, as std::unique_ptr requires to
// delete it.
KorvoContext::~KorvoContext() = default;

std::vector<std::string> KorvoContext::deriveBundlePaths() {
    const char* value = std::getenv("KORVO_BUNDLE_PATH");
    // An unset variable is logged but does not stop construction; the context then starts with an
    // empty path list. A variable that is set but empty goes on to the split.
    if (value == nullptr) {
        SPDLOG_ERROR("KORVO_BUNDLE_PATH must be set");
        return {};
    }
    return deriveBundlePaths(std::string(value));
}

std::vector<std::string> KorvoContext::deriveBundlePaths(const std::string& paths) {
    SPDLOG_DEBUG("Will load bundles from: {}", paths);
    return Korvo::Internal::split(paths, Korvo::Internal::path_sep);
}

void KorvoContext::release() {
    internal->release();
}

Errors KorvoContext::getErrors() {
    return internal->getErrorReporter()->getErrors();
}

bool KorvoContext::hasErrors() {
    return !getErrors().empty();
}

void KorvoContext::setNestedDeclarationsAllowed(bool allowed) {
    internal->setNestedDeclarationsAllowed(allowed);
}

bool KorvoContext::isNestedDeclarationsAllowed() const {
    return internal->isNestedDeclarationsAllowed();
}

} // namespace Korvo::Core::Api
