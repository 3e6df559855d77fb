#pragma once
// The command line of an example program, read as command-line tools read
// theirs: -h/--help prints the usage and a line per option on standard
// output, --version the project's version, and anything the usage does not
// allow (an unknown option, an option without its value) prints the usage
// and the reason on standard error, for exit status 2. "--" ends the
// options; "-" alone is an argument (standard output, as a file name). A
// closed output pipe ends the program quietly, as it ends other tools.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace KorvoExamples {

class CommandLine {
public:
    // `arguments`: the positional arguments as the usage line shows them;
    // `about`: one line on what the program does.
    CommandLine(std::string program, std::string arguments, std::string about);

    // An option that takes a value, written "--name VALUE" or "--name=VALUE".
    void option(const std::string& name, const std::string& value, const std::string& help);

    // Reads the arguments, of which `least` to `most` are positional.
    // Returns the exit status when the program is to end at once: 0 after
    // the help or the version, 2 after a usage error.
    std::optional<int> parse(int argc, char** argv, size_t least, size_t most);

    const std::vector<std::string>& positional() const { return positional_; }
    // The option's last value, if it was given.
    std::optional<std::string> value(const std::string& name) const;

    // Prints the usage and `reason` on standard error; the exit status 2.
    int usageError(const std::string& reason) const;

private:
    struct Option {
        std::string name;
        std::string value;
        std::string help;
    };

    std::string usage() const;
    void printHelp() const;
    const Option* find(const std::string& name) const;

    std::string program_;
    std::string arguments_;
    std::string about_;
    std::vector<Option> options_;
    std::vector<std::string> positional_;
    std::map<std::string, std::string> values_;
};

}  // namespace KorvoExamples
