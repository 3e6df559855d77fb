/*
 * Tries the places for the bundles in turn; a variable that is set but empty still wins and gives
 * an empty path.
 */
#include "DefaultBundlePath.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace KorvoExamples {

std::string defaultBundlePath() {
    if (const char* variable = std::getenv("KORVO_BUNDLE_PATH")) {
        return variable;
    }
    // With the error code, a failed link read falls through to the source tree instead of
    // throwing.
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const std::filesystem::path installed = program.parent_path().parent_path() / KORVO_INSTALLED_BUNDLE_DIR;
        if (std::filesystem::is_directory(installed, error)) {
            return installed.string();
        }
    }
    return KORVO_SOURCE_BUNDLE_DIR;
}

}  // namespace KorvoExamples
