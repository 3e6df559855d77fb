// Shows a model in the viewer application: loads it, draws its visuals (the
// collision shapes of bodies without visuals), steps it in real time and
// reloads it whenever the model file changes. With --screenshot it opens no
// window: it steps the model for the given seconds of simulated time and
// writes one picture, drawn off screen, from the view a window starts from.
// With --serve it serves the model's robots to a remote controller on the
// ZeroMQ endpoint and steps in lock-step with it: one step for each control
// request (the controller's reset request reloads the model).
//
//   korvo_view [--seconds S] [--screenshot out.png] [--serve endpoint] <model.korvo>
//
// In the window: the mouse turns (left), pans (middle) and zooms (right);
// space returns to the start view; 1 to 9 and N reload the scene; Escape
// quits. --seconds S closes the window after S simulated seconds. Serving,
// 'e' stops and resumes the stepping on control requests, and 'r' warns of
// a step taken without a control request.

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include "CommandLine.h"
#include "DefaultBundlePath.h"
#include "KorvoViewScene.h"
#include "ReportFailure.h"
#include "korvo.osg/KorvoOsgApi.h"
#include "korvo.utils/Logging.h"
#include "zanOSG/ExampleApplication.h"

namespace {

struct Options {
    std::string model;
    std::optional<double> seconds;
    std::optional<std::string> screenshot;
    std::optional<std::string> endpoint;
};

std::optional<double> parseSeconds(const std::string& text) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(value) || value < 0) {
        return std::nullopt;
    }
    return value;
}

// The options, or the exit status when the program is to end at once (after
// the help or the version, or a command line that does not fit the usage).
std::variant<Options, int> parseOptions(int argc, char** argv) {
    KorvoExamples::CommandLine commandLine(
        "korvo_view", "<model.korvo>",
        "Shows a model in a window, stepped in real time and reloaded whenever the file is saved; with\n"
        "--screenshot, steps it and draws one picture off screen instead.");
    commandLine.option("--seconds", "S", "close the window (or take the screenshot) after S simulated seconds");
    commandLine.option("--screenshot", "FILE", "write an 800 x 600 PNG picture to FILE instead of opening a window");
    commandLine.option("--serve", "ENDPOINT", "serve the model's robots to a remote controller on a ZeroMQ endpoint");
    if (const auto status = commandLine.parse(argc, argv, 1, 1)) {
        return *status;
    }
    Options options;
    options.model = commandLine.positional()[0];
    if (const auto text = commandLine.value("--seconds")) {
        options.seconds = parseSeconds(*text);
        if (!options.seconds) {
            return commandLine.usageError("--seconds takes a number of seconds, not " + *text);
        }
    }
    options.screenshot = commandLine.value("--screenshot");
    options.endpoint = commandLine.value("--serve");
    return options;
}

// Ends the application's run once the simulation has run the given time.
class StopAfter : public zanOSG::ExampleApplicationListener {
public:
    explicit StopAfter(double seconds) : seconds_(seconds) {}

    void postFrame(zanOSG::ExampleApplication* app) override {
        if (reached(*app, seconds_)) {
            app->stop(0);
        }
    }

    static bool reached(const zanOSG::ExampleApplication& app, double seconds) {
        // Half a step early, so that rounding never adds a step.
        return app.getTimeStamp() + app.getSimulation()->getTimeStep() / 2 >= seconds;
    }

private:
    double seconds_;
};

int takeScreenshot(zanOSG::ExampleApplication& app, double seconds, const std::string& path) {
    while (!StopAfter::reached(app, seconds) && !app.isStopRequested()) {
        if (!app.frame()) {
            // Nothing stepped (auto-stepping is off): do not spin.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    if (!app.writeScreenshot(path)) {
        std::cerr << "korvo_view: no screenshot was written to " << path << "\n";
        return 1;
    }
    std::cout << "Wrote " << path << " at t = " << app.getTimeStamp() << " s\n";
    return 0;
}

int view(const Options& options) {
    zan::ref_ptr<zanOSG::ExampleApplication> app = new zanOSG::ExampleApplication;
    // Watching the file first also ends the program at once when it is missing.
    KorvoZan::add_file_changed_listener(app.get(), options.model);
    KorvoExamples::KorvoViewScene scene(options.model, KorvoExamples::defaultBundlePath());
    if (options.endpoint) {
        scene.serve(*options.endpoint);
    }
    app->setSceneBuilder([&scene](zanOSG::ExampleApplication& loading) { scene.build(loading); });
    app->setAutoStepping(true, false);
    app->loadScene();
    if (!scene.serveError().empty()) {
        std::cerr << "korvo_view: cannot serve on " << *options.endpoint << ": " << scene.serveError() << "\n";
        return 1;
    }
    if (options.screenshot) {
        return takeScreenshot(*app, options.seconds.value_or(0.0), *options.screenshot);
    }
    if (options.seconds) {
        app->addListener(new StopAfter(*options.seconds));
    }
    return app->run();
}

}  // namespace

int main(int argc, char** argv) {
    Korvo::Internal::configureDefaultLogger();
    const auto parsed = parseOptions(argc, argv);
    if (const int* status = std::get_if<int>(&parsed)) {
        return *status;
    }
    return KorvoExamples::runReportingFailure("korvo_view", [&] { return view(std::get<Options>(parsed)); });
}
