#pragma once
// Fuzz inputs that carry files of their own: the main part, then any number
// of files, each as a NUL byte, the file's name, a line break and its
// content. The files are written to the run's scratch folder, emptied by the
// run first; names are cut to a plain file name of letters, digits, '.', '-'
// and '_'.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ScratchFolder.h"

namespace KorvoFuzz {

// A file name of at most 64 such characters, or empty.
inline std::string plainFileName(std::string_view name) {
    std::string plain;
    for (const char c : name) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                          c == '-' || c == '_';
        if (kept && plain.size() < 64) plain += c;
    }
    return plain == "." || plain == ".." ? std::string() : plain;
}

// The main part; the files go to the folder.
inline std::string_view writeInputFiles(const uint8_t* data, size_t size, const ScratchFolder& folder) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t at = input.find('\0');
    const std::string_view main = input.substr(0, at);
    while (at != std::string_view::npos) {
        const std::size_t next = input.find('\0', at + 1);
        const std::string_view file = input.substr(at + 1, next == std::string_view::npos ? next : next - at - 1);
        const std::size_t lineBreak = file.find('\n');
        const std::string name = plainFileName(file.substr(0, lineBreak));
        if (!name.empty())
            folder.write(name, lineBreak == std::string_view::npos ? std::string_view() : file.substr(lineBreak + 1));
        at = next;
    }
    return main;
}

// The model text with every import of a relative path made to name the
// folder: `import "robot.urdf"` imports the file robot.urdf of the input.
inline std::string importingFrom(std::string_view text, const ScratchFolder& folder) {
    static constexpr std::string_view keyword = "import \"";
    const std::string prefix = folder.path().string() + "/";
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0;;) {
        const std::size_t found = text.find(keyword, at);
        out.append(text.substr(at, found == std::string_view::npos ? found : found + keyword.size() - at));
        if (found == std::string_view::npos) return out;
        at = found + keyword.size();
        if (at < text.size() && text[at] != '/') out += prefix;
    }
}

// The input as model text to load: its files written to the emptied scratch
// folder of the purpose, its relative imports made to name them.
inline std::string modelTextWithFiles(const char* purpose, const uint8_t* data, size_t size) {
    const auto& folder = ScratchFolder::forPurpose(purpose);
    folder.empty();
    return importingFrom(writeInputFiles(data, size, folder), folder);
}

}  // namespace KorvoFuzz
