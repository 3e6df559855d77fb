// Printing a parsed text and parsing it again gives a tree that prints
// identically, over a corpus of model texts.

#include "TreeDump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace Korvo {
namespace {

namespace fs = std::filesystem;
using Testing::diagnostics;
using Testing::parse;
using Testing::print;

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Our own corpus, and every model text of the project's bundles and examples.
std::vector<fs::path> corpus() {
    std::vector<fs::path> files;
    fs::path root(KORVO_SOURCE_DIR);
    for (const char* dir : {"korvo.core/korvo.parser/tests/data/roundtrip", "bundles", "examples"}) {
        if (!fs::exists(root / dir)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / dir)) {
            if (entry.is_regular_file() && entry.path().extension() == ".korvo") files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// A top-level variable left without value (after an error) prints as a
// model header and reads back as a model; such texts are compared a round later.
bool hasVariableWithoutValue(const DocPtr& doc) {
    for (const auto& member : doc->getMembers()) {
        auto variable = member->asVarAssignment();
        if (variable && !variable->getValue()) return true;
    }
    return false;
}

void expectRoundTrip(const std::string& text, const std::string& what) {
    auto first = parse(text, what);
    std::string printed = print(first.doc);
    if (hasVariableWithoutValue(first.doc)) printed = print(parse(printed, what).doc);
    auto second = parse(printed, what);
    EXPECT_EQ(print(second.doc), printed) << what;
    if (first.reporter.getErrorCount() == 0) {
        EXPECT_EQ(diagnostics(second.reporter), "") << what << "\n" << printed;
    }
}

TEST(RoundTrip, CorpusFilesPrintIdenticallyAfterReparsing) {
    auto files = corpus();
    ASSERT_GE(files.size(), 3u);
    for (const auto& file : files) expectRoundTrip(readFile(file), file.string());
}

TEST(RoundTrip, OwnCorpusParsesWithoutDiagnostics) {
    for (const char* name : {"arm.korvo", "expressions.korvo", "blocks.korvo"}) {
        auto file = fs::path(KORVO_SOURCE_DIR) / "korvo.core/korvo.parser/tests/data/roundtrip" / name;
        auto p = parse(readFile(file), name);
        EXPECT_EQ(diagnostics(p.reporter), "") << name;
        EXPECT_FALSE(p.doc->getMembers().empty()) << name;
    }
}

TEST(RoundTrip, PartExamplesPrintIdenticallyAfterReparsing) {
    const char* texts[] = {
        ("Arm is Physics3D.Bodies.Body:\n    mass: 2.5\n    link is Physics3D.Bodies.Body:\n        mass: 1\n\n"
         "    fn reach(x: Real) -> Real\n\n"),
        "A is B C\n",
        "x is Real: 5\n",
        "A:\n  x: 1\n  + 2\n",
        "A:\n  x:\n    y: 1\n    5\n    z: 2\n",
        "const A:\n  .n: -2.5\n  static fn f(a: Real, b: Math.Vec3) -> Real\n",
        "A:\n  x: -a * b\n  y: - -a\n  z: -a.b\n  w: (1 + 2).x\n",
    };
    for (const char* text : texts) expectRoundTrip(text, text);
}

}  // namespace
}  // namespace Korvo
