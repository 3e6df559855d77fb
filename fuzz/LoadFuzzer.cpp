// Loads arbitrary bytes as model text along the standard bundles: parse,
// analyse, evaluate, initialise, and write the tree as JSON. The bundles'
// documents are read and parsed once per process and handed to every load,
// so a run costs only the analysis and evaluation.
//
// A fault is a crash, a sanitizer report, a leak (a tree that refers to
// itself, "a: this", included: its handle frees it), or an exception other
// than the file-system error that an import path of the text may raise.

#include "QuietLogs.h"
#include "StandardDocuments.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto ctx = KorvoFuzz::contextWithStandardBundles();
    if (auto root = KorvoFuzz::loadBytes(data, size, *ctx)) (void)root->toJson();
    return 0;
}
