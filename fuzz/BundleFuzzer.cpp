// Loads arbitrary bytes as a model file among a user's bundles, as the
// loading API loads a model file along a bundle path (load_korvo_file), and
// maps it. The main part is the model file main.korvo of the scratch
// folder; the files the bytes carry (InputFiles.h) are the folder's other
// files, in folders of their own where their names say so. A config.korvo
// makes the folder a bundle and main.korvo one of its files; folders with
// a config.korvo of their own are bundles beside the model file. The bundle
// path is the standard bundles, then the scratch folder. Relative imports of
// the main part name the folder's files, as in the load fuzzer.
//
// A fault is a crash, a sanitizer report, a leak, or an exception other
// than the one a malformed or unreadable config.korvo of the folder raises
// (std::runtime_error, naming the file). An import path that the file
// system refuses is an ordinary load error.

#include "InputFiles.h"
#include "LoadingContext.h"
#include "QuietLogs.h"
#include "zanSDK/Simulation.h"

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace {

// Whether the error is about a config.korvo in the folder, which may be
// named as given or by its canonical path.
bool namesAConfiguration(const std::runtime_error& error, const std::filesystem::path& folder) {
    const std::string what = error.what();
    std::error_code ignored;
    const std::string canonical = std::filesystem::canonical(folder, ignored).string();
    const bool inFolder = what.find(folder.string() + "/") != std::string::npos ||
                          (!canonical.empty() && what.find(canonical + "/") != std::string::npos);
    return inFolder && what.find("config.korvo") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string model = KorvoFuzz::modelFileWithFiles("bundle", data, size);
    const auto& folder = KorvoFuzz::ScratchFolder::forPurpose("bundle");
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    try {
        KorvoFuzz::mappedFile(model, folder.path().string(), *simulation);
    } catch (const std::runtime_error& error) {
        if (!namesAConfiguration(error, folder.path())) throw;
    }
    return 0;
}
