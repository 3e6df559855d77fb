#pragma once

#include <exception>
#include <iostream>

namespace KorvoExamples {

// Runs a program's body. A fault that escapes it ends the program with exit
// status 1 and one line "<program>: <message>" after what was printed so far,
// so no native exception aborts a program that a user runs.
template <typename Body>
int runReportingFailure(const char* program, Body&& body) {
    try {
        return body();
    } catch (const std::exception& error) {
        std::cout.flush();
        std::cerr << program << ": " << error.what() << "\n";
        return 1;
    }
}

}  // namespace KorvoExamples
