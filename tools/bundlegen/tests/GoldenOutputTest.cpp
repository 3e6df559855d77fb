// What the generator writes for the Gamma test bundle, compared with the
// files checked in under golden/. They show a generated class without a
// build, and a change of any emitter shows here as a diff to review. After a
// deliberate change, rewrite them and read their diff:
//
//   KORVO_UPDATE_GOLDEN=1 ctest --test-dir build -R GeneratedCode
//   git diff tools/bundlegen/tests/golden

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "BundleEmitter.h"
#include "BundleFacts.h"
#include "BundleLoader.h"
#include "BundleWalker.h"

namespace {

using namespace Korvo::BundleGen;

const std::filesystem::path kTests = std::filesystem::path(KORVO_SOURCE_DIR) / "tools/bundlegen/tests";

std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The first line in which the two texts differ, both ways, so that a failure
// points at the emitter that changed.
std::string firstDifference(const std::string& expected, const std::string& actual) {
    std::istringstream expectedLines(expected);
    std::istringstream actualLines(actual);
    std::string was;
    std::string is;
    for (int line = 1;; ++line) {
        bool more = static_cast<bool>(std::getline(expectedLines, was));
        bool moreActual = static_cast<bool>(std::getline(actualLines, is));
        if (!more && !moreActual) {
            return "the end of the file";
        }
        if (more != moreActual || was != is) {
            return "line " + std::to_string(line) + ":\n  expected: " + (more ? was : "(end of file)") +
                   "\n  written:  " + (moreActual ? is : "(end of file)");
        }
    }
}

TEST(GeneratedCode, MatchesTheCheckedInGoldenFiles) {
    const auto bundles = kTests / "bundles";
    BundleLoader loaded(bundles, "Gamma");
    auto model = BundleWalker::walk(loaded, BundleFacts::read(bundles / "Gamma/bundlegen.txt"));
    BundleEmitter emitter(model);
    const std::vector<std::pair<std::string, std::string>> written{{"Gamma.h.expected", emitter.header()},
                                                                   {"bundle.cpp.expected", emitter.source()}};
    const char* update = std::getenv("KORVO_UPDATE_GOLDEN");
    for (const auto& [name, text] : written) {
        const auto golden = kTests / "golden" / name;
        if (update && *update) {
            std::ofstream(golden, std::ios::binary | std::ios::trunc) << text;
            continue;
        }
        auto expected = readFile(golden);
        EXPECT_TRUE(expected == text) << golden << " is not what the generator writes, from "
                                      << firstDifference(expected, text)
                                      << "\nAfter a deliberate change: KORVO_UPDATE_GOLDEN=1 ctest --test-dir build "
                                         "-R GeneratedCode, then review git diff "
                                      << kTests / "golden";
    }
}

}  // namespace
