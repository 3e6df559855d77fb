#include "zanIO/ReadFile.h"

#include "internal/RegularFile.h"
#include "zanIO/SceneReader.h"

#include <spdlog/spdlog.h>

#include <filesystem>

namespace zanIO {

bool readFile(const std::string& path, zanSDK::Simulation* simulation, zanSDK::Assembly* assembly,
              unsigned selection) {
    std::string error;
    return readFile(path, simulation, assembly, selection, error);
}

bool readFile(const std::string& path, zanSDK::Simulation* simulation, zanSDK::Assembly* assembly,
              unsigned selection, std::string& error) {
    std::string text;
    if (!zan::Internal::readRegularFile(path, text, error)) {
        SPDLOG_ERROR("Cannot read scene file {}: {}", path, error);
        return false;
    }
    try {
        const nlohmann::json scene = nlohmann::json::parse(text);
        text = std::string();
        SceneReader reader(std::filesystem::path(path).parent_path().string());
        reader.read(scene, simulation, assembly, selection);
    } catch (const nlohmann::json::parse_error& e) {
        error = std::string("it is not valid JSON: ") + e.what();
        SPDLOG_ERROR("Cannot read scene file {}: {}", path, error);
        return false;
    } catch (const std::exception& e) {
        error = e.what();
        SPDLOG_ERROR("Cannot read scene file {}: {}", path, error);
        return false;
    }
    return true;
}

} // namespace zanIO
