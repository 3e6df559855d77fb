/*
 * Compares the file's modification time with a recorded one from within the application's frame
 * loop. The constructor insists that the file exists, while later failures to read it are
 * tolerated and simply tried again. The time of the last poll starts at construction, so the first
 * read waits for one interval too.
 */
#include "korvo.osg/FileChangedListener.h"

#include <stdexcept>

#include <spdlog/spdlog.h>

#include "zanOSG/ExampleApplication.h"

namespace KorvoZan {

namespace {

// Polls closer together than this are skipped.
constexpr std::chrono::nanoseconds POLL_INTERVAL(300'999'999);

}  // namespace

FileChangedListener::FileChangedListener(std::string path)
    : path(std::move(path)), last_poll_time(std::chrono::steady_clock::now()) {
    if (!std::filesystem::exists(std::filesystem::status(this->path))) {
        throw std::runtime_error("File does not exist: " + this->path.string());
    }
}

FileChangedListener::~FileChangedListener() = default;

void FileChangedListener::preFrame(zanOSG::ExampleApplication* app) {
    const auto now = std::chrono::steady_clock::now();
    if (now - last_poll_time <= POLL_INTERVAL) {
        return;
    }
    // Set before the read, so that a failed read also waits a full interval before the next try.
    last_poll_time = now;
    std::error_code error;
    const auto write_time = std::filesystem::last_write_time(path, error);
    if (error) {
        // A file removed, or being replaced, while it is watched: nothing to
        // reload until it is back.
        SPDLOG_DEBUG("Cannot read the modification time of {}: {}", path.string(), error.message());
        return;
    }
    if (!recorded_write_time) {
        recorded_write_time = write_time;
    }
    if (write_time != *recorded_write_time) {
        // Recorded before the reload, so one change on disk gives one reload. The test is for
        // inequality, so a file replaced by an older copy reloads as well.
        recorded_write_time = write_time;
        app->reloadScene();
        SPDLOG_DEBUG("Reloading scene, {} was changed on disk", path.string());
    }
}

void FileChangedListener::postFrame(zanOSG::ExampleApplication*) {}

}  // namespace KorvoZan
