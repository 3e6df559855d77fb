#include "korvo.utils/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <sstream>
#include <stdexcept>

namespace Korvo::Internal {

namespace {

// Closes the descriptor however the read ends.
struct Descriptor {
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd;
};

[[noreturn]] void refuse(const std::filesystem::path& path, const std::string& why) {
    throw std::runtime_error("Failed to read file \"" + path.string() + "\": " + why);
}

}  // namespace

// Straight from the descriptor that was checked, in as few calls as a file
// takes: a regular file in one read of one byte more than its size, which
// comes back short at its end; a file without a size (as under /proc) and
// whatever a growing file gained meanwhile are read to the end, up to the
// limit. Opened without blocking, so that a pipe is refused at once.
std::string fileGetContents(const std::filesystem::path& path) {
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (file.fd < 0) {
        throw std::runtime_error("Failed to open file \"" + path.string() + "\"");
    }
    struct stat status {};
    if (::fstat(file.fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        refuse(path, "it is not a regular file");
    }
    if (static_cast<unsigned long long>(status.st_size) > maxFileSize) {
        refuse(path, "it is larger than 256 MiB");
    }
    std::string contents(static_cast<std::size_t>(status.st_size) + 1, '\0');
    std::size_t length = 0;
    for (;;) {
        if (length == contents.size()) {
            if (length > maxFileSize) {
                refuse(path, "it is larger than 256 MiB");
            }
            contents.resize(std::min(maxFileSize + 1, contents.size() * 2 + 4096));
        }
        const ssize_t got = ::read(file.fd, contents.data() + length, contents.size() - length);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            refuse(path, std::strerror(errno));
        }
        if (got == 0) {
            break;
        }
        length += static_cast<std::size_t>(got);
    }
    contents.resize(length);
    if (contents.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        contents.erase(0, 3);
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
