// Serves a model's robots to a remote controller: loads the model into a
// simulation, binds a ZeroMQ reply socket to the endpoint and steps the
// simulation once for each control request of the controller, until the
// controller sends an error message or the program is interrupted. Every
// error of the load is printed.
//
//   zimo_server <model.korvo> [endpoint] [bundle path]
//
// The endpoint defaults to tcp://127.0.0.1:5555, the bundle path to
// KORVO_BUNDLE_PATH, else the standard bundles.

#include <atomic>
#include <csignal>
#include <iostream>
#include <string>

#include "CommandLine.h"
#include "DefaultBundlePath.h"
#include "LockStepServer.h"
#include "ReportFailure.h"
#include "korvo.utils/Logging.h"

namespace {

std::atomic<bool> running{true};

void stop(int) { running = false; }

}  // namespace

int main(int argc, char** argv) {
    Korvo::Internal::configureDefaultLogger();
    KorvoExamples::CommandLine commandLine(
        "zimo_server", "<model.korvo> [endpoint] [bundle path]",
        "Serves a model's robots to a remote controller on a ZeroMQ endpoint (tcp://127.0.0.1:5555 unless given),\n"
        "one simulation step per control request, until Ctrl-C or an error message from the controller.");
    if (const auto status = commandLine.parse(argc, argv, 1, 3)) {
        return *status;
    }
    const auto& positional = commandLine.positional();
    const std::string model = positional[0];
    const std::string endpoint =
        positional.size() > 1 && !positional[1].empty() ? positional[1] : "tcp://127.0.0.1:5555";
    const std::string bundlePath =
        positional.size() > 2 && !positional[2].empty() ? positional[2] : KorvoExamples::defaultBundlePath();
    std::signal(SIGINT, stop);
    std::signal(SIGTERM, stop);
    return KorvoExamples::runReportingFailure("zimo_server", [&] {
        KorvoExamples::LockStepServer server(model, bundlePath, endpoint);
        std::cout << "Serving " << model << " on " << endpoint << std::endl;
        server.serve(running);
        std::cout << "Stopped at t = " << server.simulation().getTimeStamp() << " s after " << server.resets()
                  << " reset(s)" << std::endl;
        return 0;
    });
}
