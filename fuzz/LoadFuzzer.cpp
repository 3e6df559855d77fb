// Loads arbitrary bytes as model text as the loading API does (parse,
// analyse, sort, evaluate and, without errors, initialise), with the
// standard bundles and the import plugins registered (LoadingContext.h), and
// writes the tree as JSON. The bytes may carry files for the text to import
// (InputFiles.h): `import "robot.urdf"` imports the input's own robot.urdf
// through the URDF plugin, a ".zan" file through the scene plugin.
//
// A fault is a crash, a sanitizer report, a leak (a tree that refers to
// itself, "a: this", included: its handle frees it), or an exception other
// than the file-system error that an import path of the text may raise.

#include "InputFiles.h"
#include "LoadingContext.h"
#include "QuietLogs.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = KorvoFuzz::modelTextWithFiles("load", data, size);
    auto ctx = KorvoFuzz::loadingContext();
    if (auto root = KorvoFuzz::loadText(text, *ctx)) (void)root->toJson();
    return 0;
}
