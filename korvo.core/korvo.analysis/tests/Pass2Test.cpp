// The second declaration check: duplicate operator overloads across all
// documents, each reported at its own operator token and source.

#include <gmock/gmock.h>

#include "PassTestRun.h"
#include "korvo.analysis/Pass2Visitor.h"

namespace Korvo::Testing {
namespace {

// Runs operator overloads through the second declaration pass and compares the duplicates it
// reports under error 20011. Both overloads of a clashing pair are reported, each with its own
// position and source, even when they stand in different documents. One test runs the pass by
// itself on trees that skipped the first pass, and the last one checks that reported overloads
// remain in the document.
TEST(Pass2Test, ReportsDuplicateOperators) {
    // Equal types are not needed for a clash; it is enough that the parameters of one overload are
    // assignable to those of the other. With W based on V, -(W) clashes with -(V), but -(V, V) has
    // another parameter count and does not. Order matters as well: *(V, Real) and *(Real, V) can
    // stand together.
    const DiagnosticsRow rows[] = {
        {"the same overload in two documents, both reported",
         {{"one.korvo", "operator +(a: Real, b: Real) -> Real\n"},
          {"two.korvo", "Vec:\n    x is Real: 0\noperator +(a: Real, b: Real) -> Real\n"}},
         {"20011 1:10 one.korvo", "20011 3:10 two.korvo"}},
        {"Int is assignable to Real",
         {{"a.korvo", "operator *(a: Int, b: Int) -> Int\noperator *(a: Real, b: Real) -> Real\n"}},
         {"20011 1:10 a.korvo", "20011 2:10 a.korvo"}},
        {"different operators or parameter types",
         {{"a.korvo", "V:\n    x is Real: 0\noperator *(a: V, b: Real) -> V\noperator /(a: V, b: Real) -> V\n"
                      "operator *(a: Real, b: V) -> V\noperator *(a: V, b: String) -> V\n"}},
         {}},
        {"a model is assignable to its base",
         {{"a.korvo", "V:\n    x is Real: 0\nW is V:\n    y is Real: 0\n"
                      "operator -(a: W) -> W\noperator -(a: V) -> V\noperator -(a: V, b: V) -> V\n"}},
         {"20011 5:10 a.korvo", "20011 6:10 a.korvo"}},
        {"overloads without parameters", {{"a.korvo", "operator -() -> Real\noperator -() -> Int\n"}},
         {"20011 1:10 a.korvo", "20011 2:10 a.korvo"}},
        {"an unknown parameter type never duplicates",
         {{"a.korvo", "operator +(a: Nope, b: Real) -> Real\noperator +(a: Nope, b: Real) -> Real\n"}},
         {"20001 1:15 a.korvo", "20001 2:15 a.korvo"}},
    };
    expectDiagnostics(rows, Stage::Pass2);
}

// Pass2 alone, on overloads that Pass1 would refuse: without parameters the
// operators are never compared.
TEST(Pass2Test, OverloadsWithoutParametersAreDuplicatesWhateverTheirOperators) {
    // In the last row one overload has a parameter and the other none, so the counts differ and
    // nothing is reported.
    const DiagnosticsRow rows[] = {
        {"different operators", {{"a.korvo", "operator -() -> Real\noperator *() -> Int\n"}},
         {"20011 1:10 a.korvo", "20011 2:10 a.korvo"}},
        {"in two documents", {{"a.korvo", "operator +() -> Real\n"}, {"b.korvo", "operator /() -> Real\n"}},
         {"20011 1:10 a.korvo", "20011 1:10 b.korvo"}},
        {"one with a parameter", {{"a.korvo", "operator -() -> Real\noperator *(a: Real) -> Int\n"}}, {}},
    };
    for (const auto& row : rows) {
        // Stopping at local duplicates skips the first pass, whose arity check would otherwise add
        // its own errors for these operators.
        auto run = runUpTo(row.texts, Stage::LocalDuplicates);
        for (const auto& document : run.documents) {
            // Each document gets a new visitor, yet the two-document row expects errors in both,
            // so the overloads are compared through the shared context and not through state in
            // one visitor.
            Pass2Visitor pass2(run.context.get());
            document->accept(pass2);
        }
        EXPECT_THAT(diagnostics(run.analysisErrors()), ::testing::ElementsAreArray(row.expected)) << row.what;
    }
}

TEST(Pass2Test, DuplicatesStayInTheirDocumentMarkedInvalid) {
    auto run = runUpTo({{"a.korvo", "operator +(a: Real, b: Real) -> Real\noperator +(a: Real, b: Real) -> Real\n"}},
                       Stage::Pass2);
    const auto& members = run.documents[0]->getMembers();
    // Marking instead of removing keeps both in place, so later code has to test isValid.
    ASSERT_EQ(members.size(), 2u);
    EXPECT_FALSE(members[0]->isValid());
    EXPECT_FALSE(members[1]->isValid());
}

}  // namespace
}  // namespace Korvo::Testing
