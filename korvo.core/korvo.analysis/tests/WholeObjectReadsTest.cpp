// N members that each read one object of N valued paths as a whole: the
// order is the one the edges from every path of the object to every reader
// give (the object's paths last to first, then the readers last to first),
// and the cost grows with the text, not with the N * N edges. Each size is
// sorted in a child process, so that a runaway allocation fails the case,
// and the child's largest resident set grows no faster than the text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AnalysisFixture.h"
#include "DiagnosticText.h"
#include "korvo.analysis/SymbolTree.h"
#include "korvo.analysis/TopologicalSort.h"
#include "korvo.bundle/tests/ChildRun.h"

namespace Korvo::Testing {
namespace {

std::string objectReadWhole(int n) {
    std::string text = "Body:\n";
    for (int i = 0; i < n; ++i)
        text += "    v" + std::to_string(i) + " is Real: " + std::to_string(i) + "\n";
    text += "M:\n    root is Body\n";
    for (int i = 0; i < n; ++i)
        text += "    r" + std::to_string(i) + " is Body[]: [root]\n";
    return text;
}

std::vector<std::string> expectedOrder(int n) {
    std::vector<std::string> order;
    for (int i = n - 1; i >= 0; --i)
        order.push_back("M.root.Body.v" + std::to_string(i));
    for (int i = n - 1; i >= 0; --i)
        order.push_back("M.r" + std::to_string(i));
    return order;
}

// "as expected" or what differs, and the diagnostics.
std::string sortReport(int n) {
    auto run = analyze(objectReadWhole(n), "M");
    if (!run.context || !run.context->getSymbolTree())
        return "no symbol tree";
    TopologicalSort::sortForModelDeclaration(run.model, run.context->getSymbolTree(), run.reporter);
    const auto stored = storedPathTexts(*run.model);
    std::string report = stored == expectedOrder(n) ? "as expected" : "first stored " + stored.front();
    for (const auto& text : diagnosticTexts(*run.reporter))
        report += ", " + text;
    return report;
}

TEST(WholeObjectReads, OrderAsTheEdgesGiveAtACostThatGrowsWithTheText) {
    long peak[3] = {};
    const int sizes[3] = {500, 2000, 8000};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(sizes[k]);
        const KorvoTest::ChildRun run = KorvoTest::inChild([&] { return sortReport(sizes[k]); }, 60);
        EXPECT_TRUE(run.exitedCleanly()) << run.how();
        EXPECT_EQ(run.report, "as expected");
        peak[k] = run.peakKilobytes;
    }
    // Four times the text takes at most a few times the room, where N * N
    // edges would take sixteen times.
    EXPECT_LT(peak[2], 6 * peak[1]) << peak[1] << " KiB, then " << peak[2] << " KiB";
}

}  // namespace
}  // namespace Korvo::Testing
