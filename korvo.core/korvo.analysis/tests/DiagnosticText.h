/*
 * Flattens reported errors and the stored sort of a model into vectors of strings, so that a test
 * can compare a whole list at once and notice wrong order or repeats as well as wrong content. The
 * list functions walk their source in its own order; those for errors leave the text of a single
 * error to diagnosticText.
 */
#pragma once
// Compact text of diagnostics and stored paths for the tables of the typing,
// symbol-tree and sort tests: "code line:column parameter".

#include <memory>
#include <string>
#include <vector>

#include "korvo.analysis/TopologicalPath.h"
#include "korvo.error/CycleFoundError.h"
#include "korvo.error/Error.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.error/StringParameterError.h"
#include "korvo.nodes/ModelDeclaration.h"

namespace Korvo::Testing {

inline std::string diagnosticText(const Error& error) {
    std::string text = std::to_string(error.getErrorCode()) + " " + std::to_string(error.getLine()) + ":" +
                       std::to_string(error.getColumn());
    // The runtime type decides the suffix. An error of neither kind ends after its column, as in
    // "20005 4:8", without a trailing blank.
    if (auto cycle = dynamic_cast<const CycleFoundError*>(&error))
        text += " " + cycle->getModelName() + ": " + cycle->getCyclicNodesAsString();
    else if (auto parameter = dynamic_cast<const StringParameterError*>(&error))
        text += " " + parameter->getStringParameter();
    return text;
}

inline std::vector<std::string> diagnosticTexts(const ErrorReporter& reporter) {
    std::vector<std::string> texts;
    for (const auto& error : reporter.getErrors())
        texts.push_back(diagnosticText(*error));
    return texts;
}

// The diagnostics of the given codes only, in report order.
inline std::vector<std::string> diagnosticTexts(const ErrorReporter& reporter, std::vector<unsigned long> codes) {
    std::vector<std::string> texts;
    // An empty code list selects nothing, and a code listed twice would add its errors twice.
    for (const auto& error : reporter.getErrors())
        for (auto code : codes)
            if (error->getErrorCode() == code)
                texts.push_back(diagnosticText(*error));
    return texts;
}

inline std::vector<std::string> storedPathTexts(const ModelDeclaration& model) {
    std::vector<std::string> texts;
    for (const auto& path : model.getTopologicalSort())
        texts.push_back(path->toString());
    return texts;
}

}  // namespace Korvo::Testing
