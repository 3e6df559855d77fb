// Loads arbitrary bytes as model text and maps it as the step fuzzer does
// (the loading API, the files the bytes carry), then exports a simulation
// that loaded without errors as users export one, and imports each export
// again:
//
//  - as model text with the meshes written inline, with the simulation's
//    materials, contact materials and collision groups;
//  - as model text with the meshes written as .obj files into a folder,
//    named by absolute path, and named relative to the model text's file,
//    which is loaded from beside them;
//  - as a scene file (zanIO::writeFile), imported with the scene plugin
//    (the scene reader, the export in mode CACHED, the shape cache).
//
// Every text, and the scene plugin's document printed, must read back
// without a syntax error and load without an error (PrintedDocument.h).
//
// A fault is a crash, a sanitizer report, a leak, an exception, a
// scene file that is not written or does not import, or exported text
// that does not read back or does not load cleanly.

#include "InputFiles.h"
#include "LoadingContext.h"
#include "PrintedDocument.h"
#include "QuietLogs.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.utils/Files.h"
#include "korvo.zan/ZanCache.h"
#include "korvo.zan/export/ZanPlugin.h"
#include "korvo.zan/export/ZanToKorvoMapper.h"
#include "zanIO/WriteFile.h"
#include "zanSDK/Simulation.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

namespace {

using KorvoZan::ZanToKorvoMapper;

void exportAsText(zanSDK::Simulation& simulation, const zanSDK::AssemblyRef& assembly,
                  const KorvoFuzz::ScratchFolder& folder) {
    KorvoFuzz::checkModelText(
        ZanToKorvoMapper(&simulation, KorvoZan::ZanToKorvoTrimeshMode::INLINE, 17).assemblyToKorvo(assembly),
        std::nullopt);
    // The input's files were for the load: a config.korvo among them would
    // make the folder a bundle, and the exported model file one of its files.
    const std::filesystem::path meshes = folder.path() / "meshes";
    std::error_code ignored;
    std::filesystem::remove_all(meshes, ignored);
    std::filesystem::remove_all(folder.path() / "config.korvo", ignored);
    std::filesystem::create_directories(meshes, ignored);
    KorvoFuzz::checkModelText(ZanToKorvoMapper(meshes.string(), false).assemblyToKorvo(assembly), std::nullopt);
    const std::string besideMeshes = ZanToKorvoMapper(meshes.string(), true, 6, true).assemblyToKorvo(assembly);
    KorvoFuzz::checkModelText(besideMeshes, std::nullopt, folder.write("meshes/exported.korvo", besideMeshes));
}

void exportAsScene(zanSDK::Simulation& simulation, const zanSDK::AssemblyRef& assembly,
                   const KorvoFuzz::ScratchFolder& folder) {
    const std::string scene = (folder.path() / "exported.zan").string();
    if (!zanIO::writeFile(scene, &simulation, assembly.get())) KorvoFuzz::fault("The scene file is not written", scene);
    KorvoZan::ZanPlugin plugin(std::make_shared<KorvoZan::ZanCache>());
    Korvo::ErrorReporter reporter;
    auto document = plugin.parse(scene, nullptr, reporter);
    if (!document) KorvoFuzz::fault("The written scene file does not import", Korvo::Internal::fileGetContents(scene));
    KorvoFuzz::checkPrintedDocument(document, document->getMembers().back()->asModelDeclaration()->getName());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = KorvoFuzz::modelTextWithFiles("export", data, size);
    zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
    const auto result = KorvoFuzz::mappedText(text, *simulation);
    if (!result || !result->errors().empty()) return 0;
    const zanSDK::AssemblyRef assembly = result->assembly();
    const auto& folder = KorvoFuzz::ScratchFolder::forPurpose("export");
    exportAsText(*simulation, assembly, folder);
    exportAsScene(*simulation, assembly, folder);
    return 0;
}
