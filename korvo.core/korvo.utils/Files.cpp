#include "korvo.utils/Files.h"

#include <cctype>
#include <sstream>
#include <stdexcept>

namespace Korvo::Internal {

std::string fileGetContents(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::in | std::ios::binary);
    if (!stream.is_open()) {
        throw std::runtime_error("Failed to open file \"" + path.string() + "\"");
    }
    ignoreUTF8Bom(stream);
    // One read of the size the file has; a stream without a size (a pipe)
    // and whatever a growing file gained meanwhile are read to its end.
    std::error_code noSize;
    const std::uintmax_t size = std::filesystem::file_size(path, noSize);
    const std::streamoff start = stream.tellg();
    std::string contents;
    if (!noSize && start >= 0 && size > static_cast<std::uintmax_t>(start)) {
        contents.resize(static_cast<size_t>(size - static_cast<std::uintmax_t>(start)));
        stream.read(contents.data(), static_cast<std::streamsize>(contents.size()));
        contents.resize(static_cast<size_t>(stream.gcount()));
    }
    if (stream && stream.peek() != std::ifstream::traits_type::eof()) {
        std::ostringstream rest;
        rest << stream.rdbuf();
        contents += rest.str();
    }
    return contents;
}

std::string fileGetContents(const std::string& path) {
    return fileGetContents(std::filesystem::absolute(std::filesystem::path(path)));
}

std::string fileGetContents(const std::u32string& path) {
    return fileGetContents(std::filesystem::absolute(std::filesystem::path(path)));
}

void ignoreUTF8Bom(std::ifstream& stream) {
    char bytes[4] = {0, 0, 0, 0};
    stream.get(bytes, 4);  // at most three bytes, stopping before a line feed
    const bool bom = stream.gcount() == 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
                     static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF;
    if (!bom) {
        stream.clear();
        stream.seekg(0, std::ios::beg);
    }
}

std::string ltrim(std::string text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
        ++i;
    }
    text.erase(0, i);
    return text;
}

std::string rtrim(std::string text) {
    size_t n = text.size();
    while (n > 0 && std::isspace(static_cast<unsigned char>(text[n - 1]))) {
        --n;
    }
    text.resize(n);
    return text;
}

std::string trim(std::string text) {
    return ltrim(rtrim(std::move(text)));
}

std::string join(const std::vector<std::string>& parts, const std::string& separator, size_t start) {
    std::string result;
    for (size_t i = start; i < parts.size(); ++i) {
        if (i > start) {
            result += separator;
        }
        result += parts[i];
    }
    return result;
}

std::vector<std::string> split(const std::string& text, const std::string& delimiter) {
    std::vector<std::string> pieces;
    if (delimiter.empty()) {
        pieces.push_back(text);  // nothing to cut at; avoids an endless loop
        return pieces;
    }
    size_t position = 0;
    for (size_t found = text.find(delimiter, position); found != std::string::npos;
         found = text.find(delimiter, position)) {
        pieces.push_back(text.substr(position, found - position));
        position = found + delimiter.size();
    }
    pieces.push_back(text.substr(position));
    return pieces;
}

std::vector<std::string> split(const char* text, char delimiter) {
    return split(std::string(text ? text : ""), std::string(1, delimiter));
}

}  // namespace Korvo::Internal
