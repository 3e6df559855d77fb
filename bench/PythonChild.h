#pragma once
// A Python interpreter in a child process that runs a script of requests:
// the benchmark writes one line to it and reads one line back. A separate
// process, because the package's modules carry their own copy of what the
// benchmark links (the remote-control message schema among it), which one
// process cannot hold twice.

#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace KorvoBench {

class PythonChild {
public:
    // Runs `interpreter script` with `package` as its PYTHONPATH.
    PythonChild(const std::string& interpreter, const std::string& script, const std::string& package) {
        int toChild[2];
        int fromChild[2];
        if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) {
            throw std::runtime_error("cannot make the pipes to the Python child");
        }
        pid_ = fork();
        if (pid_ < 0) {
            throw std::runtime_error("cannot start the Python child");
        }
        if (pid_ == 0) {
            dup2(toChild[0], STDIN_FILENO);
            dup2(fromChild[1], STDOUT_FILENO);
            setenv("PYTHONPATH", package.c_str(), 1);
            execl(interpreter.c_str(), interpreter.c_str(), script.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(toChild[0]);
        close(fromChild[1]);
        requests_ = fdopen(toChild[1], "w");
        answers_ = fdopen(fromChild[0], "r");
    }
    ~PythonChild() {
        std::fclose(requests_);  // the script ends at the end of its input
        std::fclose(answers_);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    PythonChild(const PythonChild&) = delete;
    PythonChild& operator=(const PythonChild&) = delete;

    // The line that answers `request` (one line, without its line end).
    std::string ask(const std::string& request) {
        if (std::fputs((request + "\n").c_str(), requests_) < 0 || std::fflush(requests_) != 0) {
            throw std::runtime_error("the Python child has gone");
        }
        std::string answer;
        for (int c = std::fgetc(answers_); c != '\n'; c = std::fgetc(answers_)) {
            if (c == EOF) {
                throw std::runtime_error("the Python child has gone");
            }
            answer += static_cast<char>(c);
        }
        return answer;
    }

private:
    pid_t pid_ = -1;
    std::FILE* requests_ = nullptr;
    std::FILE* answers_ = nullptr;
};

}  // namespace KorvoBench
