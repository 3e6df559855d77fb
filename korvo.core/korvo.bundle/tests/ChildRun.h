#pragma once
// Test helper: runs a piece of a test in a child process, so that a crash, a
// hang or a runaway allocation fails that case instead of ending the test
// program. The child has a deadline and, outside the sanitizer builds (whose
// shadow memory needs the room), an address space of at most a few GiB; the
// parent takes what the child reports, how it ended and its largest
// resident set.

#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <exception>
#include <functional>
#include <stdexcept>
#include <string>

#include <spdlog/spdlog.h>

namespace KorvoTest {

// How a child process went: whether it ended by itself in time, its wait
// status, its largest resident set and what it reported.
struct ChildRun {
    bool inTime = false;
    int status = -1;
    long peakKilobytes = 0;
    std::string report;

    bool exitedCleanly() const { return inTime && WIFEXITED(status) && WEXITSTATUS(status) == 0; }
    // "exit status 1", "ended by signal 11", "still running after the deadline".
    std::string how() const {
        if (!inTime) return "still running after the deadline";
        if (WIFSIGNALED(status)) return "ended by signal " + std::to_string(WTERMSIG(status));
        return "exit status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : status);
    }
};

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool kSanitizedBuild = true;
#else
constexpr bool kSanitizedBuild = false;
#endif
#else
constexpr bool kSanitizedBuild = false;
#endif
constexpr bool kLimitAddressSpace = !kSanitizedBuild;

// A bound on a child's largest resident set, in kilobytes, as the normal
// build keeps it: the address sanitizer also keeps up to 256 MiB of freed
// memory aside before it reuses it.
constexpr long residentBound(long kilobytes) {
    return kSanitizedBuild ? kilobytes + 256 * 1024 : kilobytes;
}

// Runs `work` in a child process and takes what it returns (an exception's
// text after "threw "); a child still running after `seconds` is killed. The
// child's standard output and its log go nowhere.
inline ChildRun inChild(const std::function<std::string()>& work, int seconds = 20) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) throw std::runtime_error("no pipe");
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("no child process");
    if (child == 0) {
        ::close(pipeEnds[0]);
        if (kLimitAddressSpace) {
            const rlim_t room = rlim_t(6) << 30;
            const rlimit limit{room, room};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, STDOUT_FILENO);
        spdlog::set_level(spdlog::level::off);
        std::string report;
        try {
            report = work();
        } catch (const std::exception& error) {
            report = std::string("threw ") + error.what();
        }
        for (std::size_t written = 0; written < report.size();) {
            const ssize_t n = ::write(pipeEnds[1], report.data() + written, report.size() - written);
            if (n <= 0) break;
            written += std::size_t(n);
        }
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    ChildRun run;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    run.inTime = true;
    for (char buffer[4096];;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd ready{pipeEnds[0], POLLIN, 0};
        if (left.count() <= 0 || ::poll(&ready, 1, int(left.count())) == 0) {
            run.inTime = false;
            ::kill(child, SIGKILL);
            break;
        }
        const ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        run.report.append(buffer, std::size_t(n));
    }
    ::close(pipeEnds[0]);
    rusage usage{};
    ::wait4(child, &run.status, 0, &usage);
    run.peakKilobytes = usage.ru_maxrss;
    return run;
}

// Gives up, for the rest of the calling process, the right to read and
// enter what the file modes forbid, which a test run as root has: a folder
// closed to its owner is then closed to the process as it is to a user.
// False when the process kept it.
inline bool loseFileAccessOverride() {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capget, &header, data) != 0) return false;
    for (const unsigned capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
        data[capability / 32].effective &= ~(1u << (capability % 32));
    }
    return ::syscall(SYS_capset, &header, data) == 0;
}

}  // namespace KorvoTest
