// The pass runner over a corrupt document list: it stops before any pass
// that reports and says so.

#include <gtest/gtest.h>

#include "korvo.analysis/AnalysisContext.h"
#include "korvo.analysis/AnalysisRunner.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.parser/Parser.h"

namespace Korvo::Testing {
namespace {

TEST(AnalysisRunnerTest, AMissingDocumentEndsTheRunBeforeAnyCheck) {
    auto reporter = std::make_shared<ErrorReporter>();
    // Two declarations of one model would be reported by the local duplicate check.
    auto document = Parser::parseDocument("M:\n    x is Real: 1\nM:\n    y is Real: 2\n", "m.korvo", *reporter);
    ASSERT_EQ(reporter->getErrorCount(), 0u);
    auto context = std::make_shared<Analysis::AnalysisContext>(std::vector<Analysis::BundleLookup>{}, reporter);

    Analysis::AnalysisRunner corrupt(context, {document, nullptr}, reporter);
    EXPECT_FALSE(corrupt.run(Analysis::AnalysisStage::SymbolTree));
    EXPECT_EQ(reporter->getErrorCount(), 0u);

    Analysis::AnalysisRunner sound(context, {document}, reporter);
    EXPECT_TRUE(sound.run(Analysis::AnalysisStage::LocalDuplicates));
    EXPECT_GT(reporter->getErrorCount(), 0u);
    // The context holds no lookups, so the tree the runs bound is unbound here.
    document->unbind();
}

}  // namespace
}  // namespace Korvo::Testing
