#pragma once
// A folder of the fuzz process's own in the temporary directory, for the
// files its runs write: made on first use, emptied by each run before it
// writes, and removed with everything in it when the process ends.
//
// A run that ends by a time-out, a crash or a signal leaves its folder
// behind, since the process is gone before it can clean up. The folder's
// name carries the process id, so the next fuzz process to start (of any
// target) removes every such folder whose process no longer runs.

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace KorvoFuzz {

class ScratchFolder {
public:
    // The folder "korvo-<purpose>-fuzz-<process id>" of this process: one a
    // process, named by the purpose of the first call.
    static ScratchFolder& forPurpose(const char* purpose) {
        static ScratchFolder folder(purpose);
        return folder;
    }

    // That folder, made afresh: a process makes one (forPurpose).
    explicit ScratchFolder(const char* purpose) {
        const std::filesystem::path temporary = std::filesystem::temp_directory_path();
        removeFoldersOfEndedProcesses(temporary);
        folder = temporary / (std::string(prefix) + purpose + std::string(infix) + std::to_string(::getpid()));
        std::error_code ignored;
        // A folder of this id is one an ended process left: the id is ours now.
        std::filesystem::remove_all(folder, ignored);
        std::filesystem::create_directory(folder, ignored);
    }

    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return folder; }

    // Removes what an earlier run left, so that no run sees another's files.
    void empty() const {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
            std::filesystem::remove_all(entry.path(), ignored);
    }

    // Writes the bytes as the file of the folder at the relative path,
    // making the folders on the way; returns its path.
    std::string write(const std::string& name, std::string_view bytes) const {
        const std::filesystem::path file = folder / name;
        std::error_code ignored;
        std::filesystem::create_directories(file.parent_path(), ignored);
        std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
        return file.string();
    }

private:
    static constexpr std::string_view prefix = "korvo-";
    static constexpr std::string_view infix = "-fuzz-";

    // The process id that ends a scratch folder's name, or 0.
    static pid_t ownerOf(const std::string& name) {
        if (name.compare(0, prefix.size(), prefix) != 0) return 0;
        const std::size_t at = name.rfind(infix);
        if (at == std::string::npos || at + infix.size() == name.size()) return 0;
        pid_t owner = 0;
        for (const char c : name.substr(at + infix.size())) {
            if (c < '0' || c > '9' || owner > 99999999) return 0;
            owner = owner * 10 + (c - '0');
        }
        return owner;
    }

    // A process that runs, or that is another user's (which may not be
    // signalled), keeps its folder.
    static bool ended(pid_t owner) { return ::kill(owner, 0) != 0 && errno == ESRCH; }

    static void removeFoldersOfEndedProcesses(const std::filesystem::path& temporary) {
        std::error_code error;
        for (std::filesystem::directory_iterator it(temporary, error), end; !error && it != end; it.increment(error)) {
            const pid_t owner = ownerOf(it->path().filename().string());
            std::error_code ignored;
            const bool isFolder = std::filesystem::is_directory(it->symlink_status(ignored));
            if (owner > 0 && isFolder && ended(owner)) std::filesystem::remove_all(it->path(), ignored);
        }
    }

    std::filesystem::path folder;
};

}  // namespace KorvoFuzz
