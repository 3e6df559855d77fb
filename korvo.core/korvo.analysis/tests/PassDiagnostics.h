/*
 * Turns errors into plain text lines, in the order they were reported, so that tests can compare
 * whole lists of diagnostics.
 */
#pragma once
// Diagnostics as one comparable line each: "code line:column source [parameter]".

#include <string>
#include <vector>

#include "korvo.error/Error.h"
#include "korvo.error/StringParameterError.h"

namespace Korvo::Testing {

// The space before the source is written even when the source is empty, so such a line ends in a
// space.
inline std::string diagnostic(const Error& error) {
    std::string text = std::to_string(error.getErrorCode()) + " " + std::to_string(error.getLine()) + ":" +
                       std::to_string(error.getColumn()) + " " + error.getSourceId();
    // Only errors that carry a string parameter get the bracketed part.
    if (auto parameter = dynamic_cast<const StringParameterError*>(&error))
        text += " [" + parameter->getStringParameter() + "]";
    return text;
}

inline std::vector<std::string> diagnostics(const Errors& errors) {
    std::vector<std::string> lines;
    for (const auto& error : errors)
        lines.push_back(diagnostic(*error));
    return lines;
}

}  // namespace Korvo::Testing
