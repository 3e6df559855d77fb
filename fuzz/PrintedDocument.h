#pragma once
// What an import or export fuzz target demands of a plugin's document, or
// of exported model text: printed as model text (unless it holds a string
// that no model text can hold, which the printer refuses), it reads back
// without a syntax error and loads, with the named model, as the loading API
// loads text, without any error. A text that does not is a fault: it goes to
// standard error and the run aborts.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "LoadingContext.h"
#include "korvo.error/ErrorFormatter.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.nodes/Document.h"
#include "korvo.parser/NodeToStringVisitor.h"
#include "korvo.parser/Parser.h"
#include "korvo.runtime/Object.h"

namespace KorvoFuzz {

[[noreturn]] inline void fault(const char* what, const std::string& text) {
    std::fprintf(stderr, "%s:\n%s\n", what, text.c_str());
    std::abort();
}

// Model text reads back without a syntax error and loads, with the named
// model (the last one without a name), without any error; from the file
// when one is given, which then holds the text.
inline void checkModelText(const std::string& text, const std::optional<std::string>& modelName,
                           const std::filesystem::path& file = {}) {
    Korvo::ErrorReporter parseReporter;
    Korvo::Parser::parseDocument(text, "printed", parseReporter);
    if (parseReporter.getErrorCount() != 0) fault("The model text does not read back", text);

    auto ctx = loadingContext();
    auto root = file.empty() ? Korvo::Core::Api::loadModelFromString(text, modelName, *ctx)
                             : Korvo::Core::Api::loadModelFromFile(file, modelName, *ctx);
    if (root && !ctx->hasErrors()) return;
    std::string errors;
    Korvo::ErrorFormatter formatter;
    for (const auto& error : ctx->getErrors()) errors += formatter.format(*error) + "\n";
    fault("The model text does not load cleanly", errors + "in\n" + text);
}

inline void checkPrintedDocument(const Korvo::DocPtr& document, const std::string& modelName) {
    std::string text;
    try {
        text = Korvo::NodeToStringVisitor::printAndUnbind(document);
    } catch (const std::invalid_argument&) {
        return;  // a name no string of model text can hold is refused, which is no fault
    }
    checkModelText(text, modelName);
}

}  // namespace KorvoFuzz
