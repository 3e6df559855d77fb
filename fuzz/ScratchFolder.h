#pragma once
// A folder of the fuzz process's own in the temporary directory, for the
// files its runs write: made on first use, emptied by each run before it
// writes, and removed with everything in it when the process ends.

#include <stdlib.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

namespace KorvoFuzz {

class ScratchFolder {
public:
    // The folder "korvo-<purpose>-fuzz-XXXXXX" of this process: one a
    // process, named by the purpose of the first call.
    static ScratchFolder& forPurpose(const char* purpose) {
        static ScratchFolder folder(purpose);
        return folder;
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

    // Writes the bytes as the named file of the folder; returns its path.
    std::string write(const std::string& name, std::string_view bytes) const {
        const std::string file = (folder / name).string();
        std::ofstream(file, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
        return file;
    }

private:
    explicit ScratchFolder(const char* purpose) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / ("korvo-" + std::string(purpose) + "-fuzz-XXXXXX")).string();
        folder = ::mkdtemp(pattern.data());
    }

    std::filesystem::path folder;
};

}  // namespace KorvoFuzz
