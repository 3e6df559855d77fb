#include "zanIO/ReadFile.h"

#include "zanIO/SceneReader.h"

#include <spdlog/spdlog.h>

#include <filesystem>
#include <fstream>

namespace zanIO {

bool readFile(const std::string& path, zanSDK::Simulation* simulation, zanSDK::Assembly* assembly,
              unsigned selection) {
    std::ifstream file(path);
    if (!file) {
        SPDLOG_ERROR("Cannot read scene file {}: it cannot be opened", path);
        return false;
    }
    try {
        nlohmann::json scene = nlohmann::json::parse(file);
        SceneReader reader(std::filesystem::path(path).parent_path().string());
        reader.read(scene, simulation, assembly, selection);
    } catch (const std::exception& e) {
        SPDLOG_ERROR("Cannot read scene file {}: {}", path, e.what());
        return false;
    }
    return true;
}

} // namespace zanIO
