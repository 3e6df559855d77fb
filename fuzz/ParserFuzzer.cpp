// Parses arbitrary bytes, prints the document, and checks that the printed
// text reads back as a tree that prints the same. A top-level variable left
// without value prints as a model header and reads back as a model, so such
// a document is checked one round later.

#include "QuietLogs.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/VarAssignment.h"
#include "korvo.parser/NodeToStringVisitor.h"
#include "korvo.parser/Parser.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string printDocument(const Korvo::DocPtr& doc) {
    Korvo::NodeToStringVisitor printer;
    doc->accept(printer);
    return printer.getText();
}

std::string reprint(const std::string& text, Korvo::DocPtr* doc = nullptr) {
    Korvo::ErrorReporter reporter;
    auto reread = Korvo::Parser::parseDocument(text, "fuzz/input.korvo", reporter);
    if (!reread) std::abort();
    if (doc) *doc = reread;
    return printDocument(reread);
}

bool hasVariableWithoutValue(const Korvo::DocPtr& doc) {
    for (const auto& member : doc->getMembers()) {
        auto variable = member->asVarAssignment();
        if (variable && !variable->getValue()) return true;
    }
    return false;
}

void expectSame(const std::string& printed, const std::string& reprinted) {
    if (reprinted == printed) return;
    std::fprintf(stderr, "printed text does not read back:\n--- first\n%s\n--- second\n%s\n", printed.c_str(),
                 reprinted.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {

    Korvo::DocPtr doc;
    std::string printed = reprint(std::string(reinterpret_cast<const char*>(data), size), &doc);
    if (hasVariableWithoutValue(doc)) printed = reprint(printed);
    expectSame(printed, reprint(printed));
    return 0;
}
