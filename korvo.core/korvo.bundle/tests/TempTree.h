#pragma once
// Test helpers: a temporary directory tree that removes itself, and a capture
// of the default logger's records.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

namespace KorvoTest {

class TempTree {
public:
    TempTree() {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvo-test-XXXXXX").string();
        root = std::filesystem::path(::mkdtemp(pattern.data()));
    }
    ~TempTree() {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    // Writes text to root/relative, making the directories on the way.
    std::filesystem::path write(const std::string& relative, const std::string& text) const {
        auto path = root / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::filesystem::path dir(const std::string& relative) const {
        auto path = root / relative;
        std::filesystem::create_directories(path);
        return path;
    }
    // A config.korvo for a bundle of that name with the given dependencies.
    std::filesystem::path bundle(const std::string& relative, const std::string& name,
                                 const std::string& dependencies = "") const {
        std::string text = "config is BundleConfig:\n    name: \"" + name + "\"\n";
        if (!dependencies.empty()) {
            text += "    dependencies: [" + dependencies + "]\n";
        }
        return write(relative + "/config.korvo", text);
    }
    std::filesystem::path operator/(const std::string& relative) const { return root / relative; }

    std::filesystem::path root;
};

// Routes the default logger into a string while alive, at trace level.
class LogCapture {
public:
    LogCapture() : previous(spdlog::default_logger()) {
        auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(stream);
        sink->set_pattern("[%l] %v");
        auto logger = std::make_shared<spdlog::logger>("capture", sink);
        logger->set_level(spdlog::level::trace);
        spdlog::set_default_logger(logger);
    }
    ~LogCapture() { spdlog::set_default_logger(previous); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string text() const { return stream.str(); }
    bool contains(const std::string& record) const { return text().find(record) != std::string::npos; }

private:
    std::ostringstream stream;
    std::shared_ptr<spdlog::logger> previous;
};

} // namespace KorvoTest
