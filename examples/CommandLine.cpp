/*
 * Matches argv against a list of declared options and answers with text or an exit status. Options
 * have to be declared before parse runs, because the lookup, the usage line and the help table all
 * read that one list. Parsing sorts the words into positional arguments and a map of values by
 * option name, which are read afterwards. An empty result from parse lets the program go on.
 */
#include "CommandLine.h"

#include <algorithm>
#include <csignal>
#include <iostream>
#include <utility>

namespace KorvoExamples {

namespace {

struct Shown {
    std::string flags;
    std::string help;
};

}  // namespace

CommandLine::CommandLine(std::string program, std::string arguments, std::string about)
    : program_(std::move(program)), arguments_(std::move(arguments)), about_(std::move(about)) {}

void CommandLine::option(const std::string& name, const std::string& value, const std::string& help) {
    options_.push_back({name, value, help});
}

// The match is exact, and of two options with the same name the first wins. The pointer leads into
// options_, so a later option() call may invalidate it.
const CommandLine::Option* CommandLine::find(const std::string& name) const {
    for (const Option& option : options_) {
        if (option.name == name) {
            return &option;
        }
    }
    return nullptr;
}

std::optional<int> CommandLine::parse(int argc, char** argv, size_t least, size_t most) {
    // A closed output pipe ends the program at its next write, without a
    // word, whatever the program that started it chose.
    std::signal(SIGPIPE, SIG_DFL);
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // The empty word is caught before argument[0] is looked at, and counts as positional.
        if (optionsEnded || argument == "-" || argument.empty() || argument[0] != '-') {
            positional_.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "-h" || argument == "--help") {
            printHelp();
            return 0;
        } else if (argument == "--version") {
            std::cout << program_ << " " << KORVO_VERSION << "\n";
            return 0;
        } else {
            const auto equals = argument.find('=');
            // Without '=' the position is npos and substr takes the whole word. Only the first '='
            // splits: "--out=a=b" looks up "--out" and stores "a=b".
            const Option* option = find(argument.substr(0, equals));
            if (!option) {
                return usageError("unknown option " + argument);
            }
            if (equals != std::string::npos) {
                values_[option->name] = argument.substr(equals + 1);
            } else if (i + 1 < argc) {
                // The next word is taken whatever it looks like, so "--out --help" stores "--help"
                // and prints no help.
                values_[option->name] = argv[++i];
            } else {
                return usageError(option->name + " takes a value (" + option->value + ")");
            }
        }
    }
    if (positional_.size() < least) {
        return usageError("too few arguments: " + arguments_);
    }
    // With most = 1 and the words a b c, positional_[1] names b, the first one too many.
    if (positional_.size() > most) {
        return usageError("unexpected argument " + positional_[most]);
    }
    return std::nullopt;
}

std::optional<std::string> CommandLine::value(const std::string& name) const {
    const auto found = values_.find(name);
    if (found == values_.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::string CommandLine::usage() const {
    std::string text = "usage: " + program_ + " [-h] [--version]";
    for (const Option& option : options_) {
        text += " [" + option.name + " " + option.value + "]";
    }
    return text + " " + arguments_ + "\n";
}

int CommandLine::usageError(const std::string& reason) const {
    std::cout.flush();
    std::cerr << usage() << program_ << ": error: " << reason << "\n";
    return 2;
}

void CommandLine::printHelp() const {
    std::vector<Shown> shown = {{"-h, --help", "show this help and exit"},
                                {"--version", "show the version and exit"}};
    for (const Option& option : options_) {
        shown.push_back({option.name + " " + option.value, option.help});
    }
    // The longest flags text sets the column: with the two built-in lines alone it is 10, so
    // "--version" is followed by 3 spaces.
    size_t width = 0;
    for (const Shown& line : shown) {
        width = std::max(width, line.flags.size());
    }
    std::cout << usage() << "\n" << about_ << "\n\noptions:\n";
    for (const Shown& line : shown) {
        std::cout << "  " << line.flags << std::string(width + 2 - line.flags.size(), ' ') << line.help << "\n";
    }
}

}  // namespace KorvoExamples
