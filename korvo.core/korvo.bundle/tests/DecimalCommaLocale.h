#pragma once
// A locale that writes 0.25 as "0,25" and 1234 as "1.234" (de_DE.UTF-8),
// built by localedef into a temporary folder of its own, so that a test of
// numbers under a foreign locale runs on every machine that has the locale
// sources (Debian's `locales`, which scripts/setup installs), whether or not
// the locale itself was ever generated there.

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <locale>
#include <stdexcept>
#include <string>
#include <system_error>

namespace KorvoTest {

class DecimalCommaLocale {
public:
    static constexpr const char* name = "de_DE.UTF-8";

    // Builds the locale; throws, naming the command, when localedef cannot.
    DecimalCommaLocale() {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvo-locale-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder for a locale");
        folder = pattern;
        const std::string command = "localedef -i de_DE -f UTF-8 '" + (folder / name).string() + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
            throw std::runtime_error("'" + command + "' failed: are the locale sources (package locales) installed?");
        }
    }
    ~DecimalCommaLocale() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    // Makes the locale the process's C locale and its global C++ locale, as
    // a program does with setlocale(LC_ALL, "") and std::locale::global;
    // throws when the locale does not take. Meant for a child process, as
    // nothing puts the previous locale back.
    void enter() const {
        ::setenv("LOCPATH", folder.c_str(), 1);
        if (!std::setlocale(LC_ALL, name)) throw std::runtime_error(std::string("setlocale refuses ") + name);
        std::locale::global(std::locale(name));
        if (std::strcmp(std::localeconv()->decimal_point, ",") != 0) {
            throw std::runtime_error(std::string(name) + " has no decimal comma");
        }
    }

private:
    std::filesystem::path folder;
};

}  // namespace KorvoTest
