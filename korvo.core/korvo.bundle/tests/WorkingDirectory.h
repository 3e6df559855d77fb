#pragma once
// Test helper: sets the process's working directory while alive and restores
// the previous one after.

#include <filesystem>

namespace KorvoTest {

class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::filesystem::path& dir) : previous(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~WorkingDirectory() { std::filesystem::current_path(previous); }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

private:
    std::filesystem::path previous;
};

} // namespace KorvoTest
