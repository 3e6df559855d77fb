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

#include "PrintedDocument.h"
#include "QuietLogs.h"
#include "korvo-urdf-plugin/UrdfPlugin.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.nodes/ModelDeclaration.h"

#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Korvo::Plugins::Urdf::UrdfPlugin plugin;
    Korvo::ErrorReporter pluginReporter;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto document = plugin.parse(std::string(bytes), nullptr, pluginReporter);
    if (!document) return 0;
    const std::string robotName = document->getMembers().front()->asModelDeclaration()->getName();
    KorvoFuzz::checkPrintedDocument(document, robotName);
    return 0;
}
