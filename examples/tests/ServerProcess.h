#pragma once
// The example server as a program of its own, for the tests of this folder.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace KorvoExamplesTest {

// zimo_server on a model and an endpoint, its output into a log file; a
// server still running when the test ends is killed.
class ServerProcess {
public:
    ServerProcess(const std::filesystem::path& model, const std::string& endpoint, const std::filesystem::path& log) {
        pid = ::fork();
        if (pid == 0) {
            const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(out, STDOUT_FILENO);
            ::dup2(out, STDERR_FILENO);
            const std::string bundles = std::string(KORVO_SOURCE_DIR) + "/bundles";
            ::execl(KORVO_ZIMO_SERVER_PROGRAM, "zimo_server", model.c_str(), endpoint.c_str(), bundles.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~ServerProcess() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // The exit status once the server has ended by itself within `seconds`;
    // -1 when it was still running and is killed.
    int exitStatus(int seconds) {
        for (int waited = 0; waited < seconds * 100; ++waited) {
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

    // The CPU seconds the server's threads have taken so far.
    double cpuSeconds() const {
        double seconds = 0;
        const auto tasks = std::filesystem::path("/proc") / std::to_string(pid) / "task";
        for (const auto& task : std::filesystem::directory_iterator(tasks)) {
            std::ifstream schedstat(task.path() / "schedstat");
            long long nanoseconds = 0;
            if (schedstat >> nanoseconds) {
                seconds += 1e-9 * double(nanoseconds);
            }
        }
        return seconds;
    }

private:
    pid_t pid = -1;
};

}  // namespace KorvoExamplesTest
