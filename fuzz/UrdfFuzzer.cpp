// Imports arbitrary bytes as a URDF robot description: the URDF plugin makes
// its document, the document is printed as model text, and that text must
// read back without a syntax error and load, with the robot as the model,
// along the standard bundles without any error: whatever the names and
// strings of the description hold, the document is well-formed model text
// that means what the description says. The bundles' documents are read
// and parsed once per process, as in the load fuzzer.
//
// A fault is a crash, a sanitizer report, a leak, an exception, or printed
// model text that does not read back or does not load cleanly.

#include "QuietLogs.h"
#include "StandardDocuments.h"
#include "korvo-urdf-plugin/UrdfPlugin.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.parser/NodeToStringVisitor.h"
#include "korvo.parser/Parser.h"
#include "korvo.runtime/Object.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

[[noreturn]] void fault(const char* what, const std::string& text) {
    std::fprintf(stderr, "%s:\n%s\n", what, text.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Korvo::Plugins::Urdf::UrdfPlugin plugin;
    Korvo::ErrorReporter pluginReporter;
    auto document = plugin.parse(std::string(reinterpret_cast<const char*>(data), size), nullptr, pluginReporter);
    if (!document) return 0;
    const std::string robotName = document->getMembers().front()->asModelDeclaration()->getName();
    Korvo::NodeToStringVisitor printer;
    document->accept(printer);
    document->unbind();
    const std::string text = printer.getText();

    Korvo::ErrorReporter parseReporter;
    Korvo::Parser::parseDocument(text, "printed", parseReporter);
    if (parseReporter.getErrorCount() != 0) fault("The printed document does not read back", text);

    auto ctx = KorvoFuzz::contextWithStandardBundles();
    auto root = Korvo::Core::Api::loadModelFromString(text, robotName, *ctx);
    if (!root || ctx->hasErrors()) fault("The printed document does not load cleanly", text);
    return 0;
}
