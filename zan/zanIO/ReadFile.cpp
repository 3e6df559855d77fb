/*
 * Loads a scene file's text, parses it under a nesting limit and hands the result to a SceneReader
 * made for this one call. A failure at any of these stages ends as an error text, a log entry and
 * false, so exceptions derived from std::exception do not reach the caller.
 */
#include "zanIO/ReadFile.h"

#include "internal/RegularFile.h"
#include "zanIO/SceneReader.h"

#include <spdlog/spdlog.h>

#include <filesystem>

namespace zanIO {

namespace {

// Called by the parser as each list or object opens, with the count of those
// it is in.
bool refuseDeepNesting(int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
    const bool opens =
        event == nlohmann::json::parse_event_t::object_start || event == nlohmann::json::parse_event_t::array_start;
    // Throwing from the callback stops the parse at the first opening that is too deep.
    if (opens && std::size_t(depth) >= SceneReader::MaxJsonNesting) {
        throw SceneError("its lists and objects nest more than " + std::to_string(SceneReader::MaxJsonNesting) +
                         " levels deep");
    }
    return true;
}

} // namespace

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
        const nlohmann::json scene = nlohmann::json::parse(text, refuseDeepNesting);
        // The text is not needed once parsed; dropping it here keeps it from taking memory while
        // the scene is built.
        text = std::string();
        SceneReader reader(std::filesystem::path(path).parent_path().string());
        reader.read(scene, simulation, assembly, selection);
    } catch (const nlohmann::json::parse_error& e) {
        // This handler has to stand before the std::exception one, which would match a parse_error
        // too and lose the prefix.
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
