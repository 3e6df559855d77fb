// Loads a three-dimensional model through the engine loading API, adds it to
// a simulation with the two signal listeners, and steps it. Every half
// second it prints a row of the model's output signals: the value each
// output measured after that step, under a header of the outputs' names. Input changes given on the command line are sent
// as input signals before the step at their time. Every error of the load is
// printed; a load with errors simulates nothing.
//
//   korvo_simulate <model.korvo> [seconds] [bundle path] [<input>=<value>@<time> ...]
//
// <input> is the dotted path of a real-valued input below the model (such as
// yaw_speed), <value> the value to send and <time> the time in seconds at
// which it takes effect.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "ReportFailure.h"
#include "bundles/Math/Math.h"
#include "bundles/Physics/Physics.h"
#include "korvo.runtime/Object.h"
#include "korvo.utils/Logging.h"
#include "korvo.zan/KorvoZanApi.h"
#include "korvo.zan/signals/InputSignalListener.h"
#include "korvo.zan/signals/OutputSignalListener.h"
#include "korvo.zan/signals/Signals.h"
#include "zanSDK/Simulation.h"

namespace {

using Korvo::Physics::Signals::ValueOutputSignal;

// One input change of the command line: <input>=<value>@<time>.
struct InputChange {
    std::string input;
    double value = 0;
    double time = 0;
    bool sent = false;
};

InputChange parseInputChange(const std::string& text) {
    const auto equals = text.find('=');
    const auto at = text.find('@', equals);
    if (equals == std::string::npos || equals == 0 || at == std::string::npos) {
        throw std::runtime_error("an input change reads <input>=<value>@<time>, not \"" + text + "\"");
    }
    InputChange change;
    change.input = text.substr(0, equals);
    change.value = std::stod(text.substr(equals + 1, at - equals - 1));
    change.time = std::stod(text.substr(at + 1));
    return change;
}

// The value of one output signal as text: a number, or a vector in
// parentheses.
std::string valueText(const ValueOutputSignal& signal) {
    if (signal.isReal()) {
        return fmt::format("{:.3f}", signal.asReal());
    }
    const auto v = signal.asVec3();
    return fmt::format("({:.3f}, {:.3f}, {:.3f})", v->x(), v->y(), v->z());
}

// The output's name below the model: the model's own name and its dot cut off.
std::string outputName(const Korvo::Core::Object& output, const std::string& model) {
    const std::string name = output.getName();
    return name.rfind(model + ".", 0) == 0 ? name.substr(model.size() + 1) : name;
}

// The output signals that carry a value, as (output name, value text), in
// queue order.
std::vector<std::pair<std::string, std::string>> outputValues(const std::string& model) {
    std::vector<std::pair<std::string, std::string>> values;
    for (const auto& signal : KorvoZan::Signals::getOutputSignals()) {
        const auto* value = dynamic_cast<const ValueOutputSignal*>(signal.get());
        if (value && value->source() && value->value()) {
            values.emplace_back(outputName(*value->source(), model), valueText(*value));
        }
    }
    return values;
}

// A table of output values, one row per print; the first print also writes
// the header of output names, and fixes the column widths.
class OutputTable {
public:
    explicit OutputTable(std::string model) : model_(std::move(model)) {}

    void print(double time) {
        const auto values = outputValues(model_);
        if (widths_.empty()) {
            std::cout << fmt::format("{:>6}", "t [s]");
            for (const auto& [name, text] : values) {
                widths_.push_back(std::max(name.size(), text.size()));
                std::cout << fmt::format("  {:>{}}", name, widths_.back());
            }
            std::cout << "\n";
        }
        std::cout << fmt::format("{:6.2f}", time);
        for (std::size_t i = 0; i < values.size(); ++i) {
            std::cout << fmt::format("  {:>{}}", values[i].second, i < widths_.size() ? widths_[i] : 0);
        }
        std::cout << "\n";
    }

private:
    std::string model_;
    std::vector<std::size_t> widths_;
};

// Sends the changes whose time has come, each once.
void sendDueInputs(std::vector<InputChange>& changes, double time, const Korvo::Core::Object& model) {
    for (InputChange& change : changes) {
        if (change.sent || change.time > time + 1e-9) {
            continue;
        }
        auto input = std::dynamic_pointer_cast<Korvo::Physics::Signals::Input>(model.getObject(change.input));
        if (!input) {
            throw std::runtime_error("the model has no input " + change.input);
        }
        KorvoZan::Signals::sendInputSignal(Korvo::Physics::Signals::RealInputSignal::create(change.value, input));
        std::cout << fmt::format("{:6.2f}  {} set to {}\n", time, change.input, change.value);
        change.sent = true;
    }
}

int simulate(const std::string& file, double seconds, const std::string& bundlePath,
             std::vector<InputChange> changes) {
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    KorvoZan::Result result = KorvoZan::load_korvo_file(simulation.get(), file, bundlePath);
    if (!result.errors().empty()) {
        std::cout << result.errors().size() << " error(s); nothing simulated.\n";
        return 1;
    }
    simulation->add(result.assembly());
    const auto model = result.korvo_object();
    KorvoZan::OutputSignalListenerRef outputs = new KorvoZan::OutputSignalListener(result.assembly(), model);
    simulation->add(new KorvoZan::InputSignalListener(result.assembly()),
                    KorvoZan::InputSignalListener::RECOMMENDED_PRIO);
    simulation->add(outputs.get(), KorvoZan::OutputSignalListener::RECOMMENDED_PRIO);

    const double step = simulation->getTimeStep();
    const long steps = std::lround(seconds / step);
    const long printEvery = std::max(1L, std::lround(0.5 / step));
    OutputTable table(model->getName());
    outputs->syncOutputSignals();
    table.print(0.0);
    for (long i = 1; i <= steps; ++i) {
        sendDueInputs(changes, (i - 1) * step, *model);
        simulation->stepForward();
        if (i % printEvery == 0 || i == steps) {
            table.print(i * step);
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Korvo::Internal::configureDefaultLogger();
    if (argc < 2) {
        std::cerr << "usage: korvo_simulate <model.korvo> [seconds] [bundle path] [<input>=<value>@<time> ...]\n";
        return 2;
    }
    return KorvoExamples::runReportingFailure("korvo_simulate", [&] {
        std::vector<std::string> positional;
        std::vector<InputChange> changes;
        for (int i = 2; i < argc; ++i) {
            const std::string argument = argv[i];
            if (argument.find('=') != std::string::npos) {
                changes.push_back(parseInputChange(argument));
            } else {
                positional.push_back(argument);
            }
        }
        const double seconds = positional.size() > 0 ? std::atof(positional[0].c_str()) : 2.0;
        const std::string bundlePath =
            positional.size() > 1 && !positional[1].empty() ? positional[1] : KORVO_DEFAULT_BUNDLE_PATH;
        return simulate(argv[1], seconds, bundlePath, std::move(changes));
    });
}
