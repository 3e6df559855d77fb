#pragma once
// The text of a file a program under test wrote, for the example tests.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace KorvoExamplesTest {

// Empty when the file cannot be read.
inline std::string contentsOf(const std::filesystem::path& path) {
    std::ifstream stream(path);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

}  // namespace KorvoExamplesTest
