#pragma once
// Fuzz inputs that carry files of their own: the main part, then any number
// of files, each as a NUL byte, the file's name, a line break and its
// content. The files are written to the run's scratch folder, emptied by the
// run first; a name is a relative path of at most four folders deep, each
// part cut to a plain file name of letters, digits, '.', '-' and '_'.

#include <algorithm>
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

// The name's parts between slashes, each made plain, the empty ones left
// out, joined by slashes; empty when none is left.
inline std::string plainFilePath(std::string_view name) {
    std::string path;
    int parts = 0;
    for (std::size_t at = 0; at <= name.size() && parts < 5;) {
        const std::size_t slash = std::min(name.find('/', at), name.size());
        const std::string part = plainFileName(name.substr(at, slash - at));
        if (!part.empty()) {
            path += (parts++ == 0 ? "" : "/") + part;
        }
        at = slash + 1;
    }
    return path;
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
        const std::string name = plainFilePath(file.substr(0, lineBreak));
        const std::string_view content =
            lineBreak == std::string_view::npos ? std::string_view() : file.substr(lineBreak + 1);
        if (!name.empty()) {
            folder.write(name, content);
        }
        at = next;
    }
    return main;
}

// The model text with every relative path that an import or an at-sign
// string names made to name the folder: `import "robot.urdf"` imports the
// file robot.urdf of the input, `path: @"mesh.obj"` reads its mesh.obj.
inline std::string importingFrom(std::string_view text, const ScratchFolder& folder) {
    static constexpr std::string_view openings[] = {"import \"", "@\""};
    const std::string prefix = folder.path().string() + "/";
    std::string out;
    out.reserve(text.size());
    // Where each opening comes next: each is looked for again only once
    // passed, so the text is read once whatever the count of either.
    std::size_t next[] = {text.find(openings[0]), text.find(openings[1])};
    for (std::size_t at = 0;;) {
        const std::size_t first = next[1] < next[0] ? 1 : 0;
        if (next[first] == std::string_view::npos) return out.append(text.substr(at));
        const std::size_t path = next[first] + openings[first].size();
        out.append(text.substr(at, path - at));
        at = path;
        if (at < text.size() && text[at] != '/') out += prefix;
        for (std::size_t i = 0; i < 2; ++i) {
            if (next[i] < at) next[i] = text.find(openings[i], at);
        }
    }
}

// The input as model text to load: its files written to the emptied scratch
// folder of the purpose, its relative paths made to name them.
inline std::string modelTextWithFiles(const char* purpose, const uint8_t* data, size_t size) {
    const auto& folder = ScratchFolder::forPurpose(purpose);
    folder.empty();
    return importingFrom(writeInputFiles(data, size, folder), folder);
}

// The input as a model file among the files it carries: its main part,
// with its relative paths made to name the folder, as main.korvo of the
// emptied scratch folder of the purpose, written first so that a carried
// file of that name replaces it; the path of main.korvo.
inline std::string modelFileWithFiles(const char* purpose, const uint8_t* data, size_t size) {
    const auto& folder = ScratchFolder::forPurpose(purpose);
    folder.empty();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string model = folder.write("main.korvo", importingFrom(input.substr(0, input.find('\0')), folder));
    writeInputFiles(data, size, folder);
    return model;
}

}  // namespace KorvoFuzz
