#include "internal/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zan::Internal {
namespace {

// Closes the descriptor however the read ends.
struct Descriptor {
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd;
};

} // namespace

bool readRegularFile(const std::string& path, std::string& contents, std::string& error) {
    // Non-blocking, so that opening a pipe without a writer returns at once;
    // a regular file reads the same either way.
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (file.fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat status {};
    if (::fstat(file.fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        error = "it is not a regular file";
        return false;
    }
    if (static_cast<unsigned long long>(status.st_size) > MaxFileSize) {
        error = "it is larger than 256 MiB";
        return false;
    }
    // One byte past the limit shows a file that grew, or one whose size the
    // file system does not know (it says 0), to be too large.
    contents.assign(static_cast<std::size_t>(status.st_size) + 1, '\0');
    std::size_t length = 0;
    for (;;) {
        if (length == contents.size()) {
            if (length > MaxFileSize) break;
            contents.resize(std::min(MaxFileSize + 1, contents.size() * 2 + 4096));
        }
        const ssize_t got = ::read(file.fd, &contents[length], contents.size() - length);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            error = std::strerror(errno);
            return false;
        }
        if (got == 0) break;
        length += static_cast<std::size_t>(got);
    }
    if (length > MaxFileSize) {
        error = "it is larger than 256 MiB";
        return false;
    }
    contents.resize(length);
    return true;
}

} // namespace zan::Internal
