/*
 * Opens the file, lets SceneWriter build the whole JSON and streams it out indented, checking the
 * stream after each stage.
 */
#include "zanIO/WriteFile.h"

#include "zanIO/SceneWriter.h"

#include <spdlog/spdlog.h>

#include <fstream>

namespace zanIO {

bool writeFile(const std::string& path, const zanSDK::Simulation* simulation, const zanSDK::Assembly* assembly) {
    // Opening empties an existing file at once, before any JSON is built.
    std::ofstream file(path);
    if (!file) {
        SPDLOG_ERROR("Cannot write scene file {}: it cannot be opened", path);
        return false;
    }
    // Seventeen significant digits read back as the same double.
    file << SceneWriter().write(simulation, assembly).dump(2) << "\n";
    if (!file) {
        SPDLOG_ERROR("Cannot write scene file {}: writing failed", path);
        return false;
    }
    return true;
}

} // namespace zanIO
