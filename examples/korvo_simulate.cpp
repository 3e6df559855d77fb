// Loads a three-dimensional model through the engine loading API, adds it to
// a simulation with the two signal listeners, and steps it. Every half
// second it prints a row of the model's output signals: the value each
// output measured after that step, under a header of the outputs' names.
// Input changes given on the command line are sent as input signals before
// the step at their time. Every error of the load is printed; a load with
// errors simulates nothing. With --csv it also writes the outputs of every
// step (or of every N-th with --every N) as CSV, to a file or, for "-", to
// standard output in place of the table.
//
//   korvo_simulate [--csv FILE] [--every N] <model.korvo> [seconds] [bundle path] [<input>=<value>@<time> ...]
//
// <input> is the dotted path of a real-valued input below the model (such as
// yaw_speed), <value> the value to send and <time> the time in seconds at
// which it takes effect.

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "CommandLine.h"
#include "DefaultBundlePath.h"
#include "OutputCsv.h"
#include "OutputValue.h"
#include "ReportFailure.h"
#include "bundles/Physics/Physics.h"
#include "korvo.runtime/Object.h"
#include "korvo.utils/Logging.h"
#include "korvo.zan/KorvoZanApi.h"
#include "korvo.zan/signals/InputSignalListener.h"
#include "korvo.zan/signals/OutputSignalListener.h"
#include "korvo.zan/signals/Signals.h"
#include "zanSDK/Simulation.h"

namespace {

using KorvoExamples::OutputValue;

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

// The value of one output as text: a number, or a vector in parentheses.
std::string valueText(const OutputValue& value) {
    if (value.numbers.size() == 1) {
        return fmt::format("{:.3f}", value.numbers[0]);
    }
    return fmt::format("({:.3f}, {:.3f}, {:.3f})", value.numbers[0], value.numbers[1], value.numbers[2]);
}

// A table of output values, one row per print; the first print also writes
// the header of output names, and fixes the column widths.
class OutputTable {
public:
    explicit OutputTable(std::ostream& out) : out_(out) {}

    void print(double time, const std::vector<OutputValue>& values) {
        if (widths_.empty()) {
            out_ << fmt::format("{:>6}", "t [s]");
            for (const OutputValue& value : values) {
                widths_.push_back(std::max(value.name.size(), valueText(value).size()));
                out_ << fmt::format("  {:>{}}", value.name, widths_.back());
            }
            out_ << "\n";
        }
        out_ << fmt::format("{:6.2f}", time);
        for (std::size_t i = 0; i < values.size(); ++i) {
            out_ << fmt::format("  {:>{}}", valueText(values[i]), i < widths_.size() ? widths_[i] : 0);
        }
        out_ << "\n";
    }

private:
    std::ostream& out_;
    std::vector<std::size_t> widths_;
};

// Where the run's outputs go: the table on standard output unless the CSV
// takes it, and the CSV when asked for.
struct Outputs {
    std::unique_ptr<OutputTable> table;
    std::unique_ptr<std::ofstream> csvFile;
    std::unique_ptr<KorvoExamples::OutputCsv> csv;
    long csvEvery = 1;
};

Outputs openOutputs(const std::optional<std::string>& csvPath, long csvEvery) {
    Outputs outputs;
    outputs.csvEvery = csvEvery;
    if (csvPath && *csvPath == "-") {
        outputs.csv = std::make_unique<KorvoExamples::OutputCsv>(std::cout);
        return outputs;
    }
    outputs.table = std::make_unique<OutputTable>(std::cout);
    if (csvPath) {
        outputs.csvFile = std::make_unique<std::ofstream>(*csvPath);
        if (!*outputs.csvFile) {
            throw std::runtime_error("cannot write " + *csvPath + ": " + std::strerror(errno));
        }
        outputs.csv = std::make_unique<KorvoExamples::OutputCsv>(*outputs.csvFile);
    }
    return outputs;
}

// Sends the changes whose time has come, each once, and notes each in the table.
void sendDueInputs(std::vector<InputChange>& changes, double time, const Korvo::Core::Object& model,
                   OutputTable* table) {
    for (InputChange& change : changes) {
        if (change.sent || change.time > time + 1e-9) {
            continue;
        }
        auto input = std::dynamic_pointer_cast<Korvo::Physics::Signals::Input>(model.getObject(change.input));
        if (!input) {
            throw std::runtime_error("the model has no input " + change.input);
        }
        KorvoZan::Signals::sendInputSignal(Korvo::Physics::Signals::RealInputSignal::create(change.value, input));
        if (table) {
            std::cout << fmt::format("{:6.2f}  {} set to {}\n", time, change.input, change.value);
        }
        change.sent = true;
    }
}

int simulate(const std::string& file, double seconds, const std::string& bundlePath, std::vector<InputChange> changes,
             Outputs outputs) {
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    KorvoZan::Result result = KorvoZan::load_korvo_file(simulation.get(), file, bundlePath);
    if (!result.errors().empty()) {
        std::cout << result.errors().size() << " error(s); nothing simulated.\n";
        return 1;
    }
    simulation->add(result.assembly());
    const auto model = result.korvo_object();
    KorvoZan::OutputSignalListenerRef listener = new KorvoZan::OutputSignalListener(result.assembly(), model);
    simulation->add(new KorvoZan::InputSignalListener(result.assembly()),
                    KorvoZan::InputSignalListener::RECOMMENDED_PRIO);
    simulation->add(listener.get(), KorvoZan::OutputSignalListener::RECOMMENDED_PRIO);

    const double step = simulation->getTimeStep();
    const long steps = std::lround(seconds / step);
    const long printEvery = std::max(1L, std::lround(0.5 / step));
    auto sample = [&](long i) {
        const bool printed = outputs.table && (i % printEvery == 0 || i == steps);
        const bool written = outputs.csv && i % outputs.csvEvery == 0;
        if (printed || written) {
            const std::vector<OutputValue> values = KorvoExamples::measuredOutputs(model->getName());
            if (printed) {
                outputs.table->print(i * step, values);
            }
            if (written) {
                outputs.csv->write(i * step, values);
            }
        }
    };
    listener->syncOutputSignals();
    sample(0);
    for (long i = 1; i <= steps; ++i) {
        sendDueInputs(changes, (i - 1) * step, *model, outputs.table.get());
        simulation->stepForward();
        sample(i);
    }
    std::cout.flush();
    if (outputs.csvFile && !outputs.csvFile->flush()) {
        throw std::runtime_error("the CSV file could not be written whole");
    }
    return 0;
}

// A whole number of at least 1, or nothing.
std::optional<long> positiveCount(const std::string& text) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || value < 1) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    Korvo::Internal::configureDefaultLogger();
    KorvoExamples::CommandLine commandLine(
        "korvo_simulate", "<model.korvo> [seconds] [bundle path] [<input>=<value>@<time> ...]",
        "Steps a model (2 seconds unless given) and prints its output signals every half second; the bundle path\n"
        "defaults to KORVO_BUNDLE_PATH, else the standard bundles. <input>=<value>@<time> sends <value> to the\n"
        "real-valued input <input> (a dotted path below the model) at <time> seconds.");
    commandLine.option("--csv", "FILE", "also write the outputs of every step as CSV to FILE; - writes them to "
                                        "standard output in place of the table");
    commandLine.option("--every", "N", "write every N-th step to the CSV only");
    if (const auto status = commandLine.parse(argc, argv, 1, SIZE_MAX)) {
        return *status;
    }
    std::vector<std::string> positional;
    std::vector<std::string> changeTexts;
    for (const std::string& argument : commandLine.positional()) {
        (argument.find('=') != std::string::npos && !positional.empty() ? changeTexts : positional).push_back(argument);
    }
    if (positional.size() > 3) {
        return commandLine.usageError("unexpected argument " + positional[3]);
    }
    std::optional<long> every = 1L;
    if (const auto text = commandLine.value("--every")) {
        every = positiveCount(*text);
        if (!every) {
            return commandLine.usageError("--every takes a whole number of steps of at least 1, not " + *text);
        }
        if (!commandLine.value("--csv")) {
            return commandLine.usageError("--every applies to the CSV: give --csv as well");
        }
    }
    return KorvoExamples::runReportingFailure("korvo_simulate", [&] {
        std::vector<InputChange> changes;
        for (const std::string& text : changeTexts) {
            changes.push_back(parseInputChange(text));
        }
        const double seconds = positional.size() > 1 ? std::atof(positional[1].c_str()) : 2.0;
        const std::string bundlePath =
            positional.size() > 2 && !positional[2].empty() ? positional[2] : KorvoExamples::defaultBundlePath();
        return simulate(positional[0], seconds, bundlePath, std::move(changes),
                        openOutputs(commandLine.value("--csv"), *every));
    });
}
