// Imports arbitrary bytes as an engine scene file: the scene plugin reads
// them with the engine's scene reader, exports the scene as a document and
// moves its shapes into a shape cache. A document it gives is printed as
// model text, which must read back without a syntax error and load, with
// the scene's root system as the model, along the standard bundles without
// any error. The bytes are written to a file of a directory made once per
// process, since the reader takes a path. The bundles' documents are read
// and parsed once per process, as in the load fuzzer.
//
// A fault is a crash, a sanitizer report, a leak, an exception, or printed
// model text that does not read back or does not load cleanly.

#include "PrintedDocument.h"
#include "QuietLogs.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.zan/ZanCache.h"
#include "korvo.zan/export/ZanPlugin.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

// A directory of this process's own, removed when the process ends.
const std::filesystem::path& scratch() {
    static const std::filesystem::path directory = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvo-scene-fuzz-XXXXXX").string();
        std::filesystem::path made = ::mkdtemp(pattern.data());
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(scratch(), ignored);
        });
        return made;
    }();
    return directory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = (scratch() / "fuzzed.zan").string();
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);

    KorvoZan::ZanPlugin plugin(std::make_shared<KorvoZan::ZanCache>());
    Korvo::ErrorReporter pluginReporter;
    auto document = plugin.parse(path, nullptr, pluginReporter);
    if (!document) return 0;
    const std::string rootName = document->getMembers().back()->asModelDeclaration()->getName();
    KorvoFuzz::checkPrintedDocument(document, rootName);
    return 0;
}
