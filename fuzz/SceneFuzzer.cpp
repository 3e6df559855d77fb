// Imports arbitrary bytes as an engine scene file: the scene plugin reads
// them with the engine's scene reader, exports the scene as a document and
// moves its shapes into a shape cache. A document it gives is printed as
// model text, which must read back without a syntax error and load, with
// the scene's root system as the model, as the loading API loads text,
// without any error. The bytes are written to a file of the process's
// scratch folder, since the reader takes a path, with the files they carry
// (InputFiles.h): a triangle mesh whose "file" names mesh.obj reads the
// input's own mesh.obj, or, when it carries none, a small valid one.
//
// A fault is a crash, a sanitizer report, a leak, an exception, or printed
// model text that does not read back or does not load cleanly.

#include "InputFiles.h"
#include "PrintedDocument.h"
#include "QuietLogs.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.zan/ZanCache.h"
#include "korvo.zan/export/ZanPlugin.h"

#include <cstdint>
#include <memory>
#include <string>

namespace {

// A tetrahedron, for scenes whose meshes name mesh.obj.
constexpr const char* kMesh =
    "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto& folder = KorvoFuzz::ScratchFolder::forPurpose("scene");
    folder.empty();
    folder.write("mesh.obj", kMesh);
    const std::string path = folder.write("fuzzed.zan", KorvoFuzz::writeInputFiles(data, size, folder));

    KorvoZan::ZanPlugin plugin(std::make_shared<KorvoZan::ZanCache>());
    Korvo::ErrorReporter pluginReporter;
    auto document = plugin.parse(path, nullptr, pluginReporter);
    if (!document) return 0;
    const std::string rootName = document->getMembers().back()->asModelDeclaration()->getName();
    KorvoFuzz::checkPrintedDocument(document, rootName);
    return 0;
}
