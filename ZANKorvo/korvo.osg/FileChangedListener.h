#pragma once
// Reloads the viewer application's scene when a file changes on disk. The
// file is polled at most once every 301 ms, from the application's
// preFrame; the first poll only records the modification time, later polls
// reload when it differs from the one recorded.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "zanOSG/ExampleApplicationListener.h"

namespace KorvoZan {

class FileChangedListener : public zanOSG::ExampleApplicationListener {
public:
    // Throws std::runtime_error "File does not exist: <path>" for a path
    // that does not exist.
    explicit FileChangedListener(std::string path);

    void preFrame(zanOSG::ExampleApplication* app) override;
    void postFrame(zanOSG::ExampleApplication* app) override;

protected:
    ~FileChangedListener() override;

private:
    std::filesystem::path path;
    std::optional<std::filesystem::file_time_type> recorded_write_time;
    std::chrono::steady_clock::time_point last_poll_time;
};

}  // namespace KorvoZan
