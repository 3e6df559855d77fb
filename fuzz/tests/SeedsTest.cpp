// The fuzz targets' seeds are models as users send them, so that the
// fuzzers start where users are: every model of the step and export
// targets loads and maps without an error, imports and carried files
// included; the URDF target's robots held by a world link import with the
// world's connector and load; and the bundle target's bundles load and map
// without an error, or raise the error of their malformed configuration.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "InputFiles.h"
#include "LoadingContext.h"
#include "korvo-urdf-plugin/UrdfPlugin.h"
#include "korvo.utils/Files.h"
#include "korvo.zan/KorvoZanApi.h"
#include "zanSDK/Simulation.h"

namespace {

namespace fs = std::filesystem;

// The seed files of the folders under fuzz/seeds/, in name order; a deep
// seed folder (<target>-deep) is the one the build makes.
std::vector<fs::path> seedsIn(std::initializer_list<std::string> folders) {
    std::vector<fs::path> seeds;
    for (const std::string& folder : folders) {
        const bool deep = folder.size() > 5 && folder.compare(folder.size() - 5, 5, "-deep") == 0;
        const fs::path root = deep ? fs::path(KORVO_DEEP_SEEDS_DIR) : fs::path(KORVO_SOURCE_DIR) / "fuzz/seeds";
        for (const auto& entry : fs::directory_iterator(root / folder)) {
            seeds.push_back(entry.path());
        }
    }
    std::sort(seeds.begin(), seeds.end());
    return seeds;
}

// A seed's bytes, as a fuzz target takes them.
struct Seed {
    explicit Seed(const fs::path& path) : bytes(Korvo::Internal::fileGetContents(path)) {}
    const uint8_t* data() const { return reinterpret_cast<const uint8_t*>(bytes.data()); }
    std::string bytes;
};

// The errors the loading API printed, and the errors of the load.
std::string errorsOf(const std::optional<KorvoZan::Result>& result, const std::string& printed) {
    return printed + (result ? std::to_string(result->errors().size()) + " errors" : "no result");
}

TEST(Seeds, TheStepAndExportModelsLoadAndMapWithoutErrors) {
    for (const auto& path : seedsIn({"step", "step-deep", "export"})) {
        const Seed seed(path);
        const std::string text = KorvoFuzz::modelTextWithFiles("seeds", seed.data(), seed.bytes.size());
        zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
        testing::internal::CaptureStdout();
        const auto result = KorvoFuzz::mappedText(text, *simulation);
        const std::string printed = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(result) << path;
        EXPECT_TRUE(result->errors().empty()) << path << "\n" << errorsOf(result, printed);
    }
}

TEST(Seeds, TheRobotsHeldByTheWorldImportWithItsConnectorAndLoad) {
    for (const char* name : {"world-below.urdf", "world-bolted.urdf", "world-hinge.urdf"}) {
        const std::string path = (fs::path(KORVO_SOURCE_DIR) / "fuzz/seeds/urdf" / name).string();
        const std::string printed =
            KorvoZan::parseWithPlugin(std::make_shared<Korvo::Plugins::Urdf::UrdfPlugin>(), path);
        EXPECT_NE(printed.find("    world_"), std::string::npos) << name << "\n" << printed;
        EXPECT_EQ(printed.find("world is "), std::string::npos) << name << " is no body\n" << printed;
        zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
        testing::internal::CaptureStdout();
        const auto result = KorvoFuzz::mappedText("import \"" + path + "\" as Robot\nScene is Robot\n", *simulation);
        const std::string errors = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(result) << name;
        EXPECT_TRUE(result->errors().empty()) << name << "\n" << errors;
        EXPECT_FALSE(result->assembly()->getRigidBodies().empty()) << name;
    }
}

TEST(Seeds, TheBundlesLoadAndMapWithoutErrorsOrRaiseTheirConfigurationsError) {
    // The seeds of a malformed configuration, and what their load raises.
    const std::map<std::string, std::string> raising = {
        {"config-without-name.korvo", "/config.korvo:1:1 BundleConfig must contain a name"}};
    for (const auto& path : seedsIn({"bundle"})) {
        const Seed seed(path);
        const std::string model = KorvoFuzz::modelFileWithFiles("seeds", seed.data(), seed.bytes.size());
        const std::string folder = KorvoFuzz::ScratchFolder::forPurpose("seeds").path().string();
        zan::ref_ptr<zanSDK::Simulation> simulation = new zanSDK::Simulation();
        const auto raises = raising.find(path.filename().string());
        if (raises != raising.end()) {
            try {
                KorvoFuzz::mappedFile(model, folder, *simulation);
                ADD_FAILURE() << path << " loads";
            } catch (const std::runtime_error& error) {
                EXPECT_EQ(std::string(error.what()), folder + raises->second);
            }
            continue;
        }
        testing::internal::CaptureStdout();
        const auto result = KorvoFuzz::mappedFile(model, folder, *simulation);
        const std::string printed = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(result) << path;
        EXPECT_TRUE(result->errors().empty()) << path << "\n" << errorsOf(result, printed);
        EXPECT_FALSE(result->assembly()->getAssemblies().empty()) << path;
    }
}

}  // namespace
