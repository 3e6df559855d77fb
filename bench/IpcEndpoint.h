#pragma once
// A local ZeroMQ endpoint of the remote-control benchmarks: a socket file in
// a temporary directory of its own, removed with the endpoint.

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace KorvoBench {

class IpcEndpoint {
public:
    IpcEndpoint() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zimo-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            throw std::runtime_error("cannot create a temporary directory");
        }
        directory_ = pattern;
    }
    ~IpcEndpoint() { std::filesystem::remove_all(directory_); }
    IpcEndpoint(const IpcEndpoint&) = delete;
    IpcEndpoint& operator=(const IpcEndpoint&) = delete;

    std::string address() const { return "ipc://" + directory_ + "/bench.ipc"; }

private:
    std::string directory_;
};

}  // namespace KorvoBench
