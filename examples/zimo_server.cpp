// Serves a model's robots to a remote controller: loads the model into a
// simulation, binds a ZeroMQ reply socket to the endpoint and steps the
// simulation once for each control request of the controller, until the
// controller sends an error message or the program is interrupted. Every
// error of the load is printed.
//
//   zimo_server <model.korvo> [endpoint] [bundle path]
//
// The endpoint defaults to tcp://127.0.0.1:5555.

#include <atomic>
#include <csignal>
#include <iostream>
#include <string>

#include "LockStepServer.h"
#include "ReportFailure.h"
#include "korvo.utils/Logging.h"

namespace {

std::atomic<bool> running{true};

void stop(int) { running = false; }

}  // namespace

int main(int argc, char** argv) {
    Korvo::Internal::configureDefaultLogger();
    if (argc < 2) {
        std::cerr << "usage: zimo_server <model.korvo> [endpoint] [bundle path]\n";
        return 2;
    }
    const std::string endpoint = argc > 2 && argv[2][0] ? argv[2] : "tcp://127.0.0.1:5555";
    const std::string bundlePath = argc > 3 && argv[3][0] ? argv[3] : KORVO_DEFAULT_BUNDLE_PATH;
    std::signal(SIGINT, stop);
    std::signal(SIGTERM, stop);
    return KorvoExamples::runReportingFailure("zimo_server", [&] {
        KorvoExamples::LockStepServer server(argv[1], bundlePath, endpoint);
        std::cout << "Serving " << argv[1] << " on " << endpoint << std::endl;
        server.serve(running);
        std::cout << "Stopped at t = " << server.simulation().getTimeStamp() << " s after " << server.resets()
                  << " reset(s)" << std::endl;
        return 0;
    });
}
