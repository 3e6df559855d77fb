#pragma once
// What an import fuzz target demands of a plugin's document: printed as
// model text (unless it holds a string that no model text can hold, which
// the printer refuses), it reads back without a syntax error and loads,
// with the named model, as the loading API loads text, without any error.
// A document that does not is a fault: the text goes to standard error and
// the run aborts.

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "LoadingContext.h"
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

inline void checkPrintedDocument(const Korvo::DocPtr& document, const std::string& modelName) {
    std::string text;
    try {
        text = Korvo::NodeToStringVisitor::printAndUnbind(document);
    } catch (const std::invalid_argument&) {
        return;  // a name no string of model text can hold is refused, which is no fault
    }

    Korvo::ErrorReporter parseReporter;
    Korvo::Parser::parseDocument(text, "printed", parseReporter);
    if (parseReporter.getErrorCount() != 0) fault("The printed document does not read back", text);

    auto ctx = loadingContext();
    auto root = Korvo::Core::Api::loadModelFromString(text, modelName, *ctx);
    if (!root || ctx->hasErrors()) fault("The printed document does not load cleanly", text);
}

}  // namespace KorvoFuzz
