// The first declaration check, driven from model text: every row gives the
// documents and the exact diagnostics of the analysis up to and including it.

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "PassTestRun.h"

namespace Korvo::Testing {
namespace {

using ::testing::ElementsAreArray;

// Checks what the first declaration pass reports, what it binds and what it removes. The table
// compares exact diagnostics for constness, bases, types, operator arity, parameter names and
// inheritance cycles. The other tests look at the tree afterwards, or let the analysis run on past
// the pass to show that a cut cycle neither hangs it nor is reported again. Expected diagnostics
// are compared in order, so the rows also pin the order of reporting.
TEST(Pass1Test, ReportsDeclarationFaults) {
    // Repeated parameters give one error for each earlier parameter of the same name: with three
    // of name a, the second (2:19) has one before it and the third (2:28) has two, hence three
    // errors. A cycle error lists the models starting from the reported one and following the
    // bases, so A is B and B is A give [A, B] at A and [B, A] at B.
    const DiagnosticsRow rows[] = {
        {"non-const model extending a const model",
         {{"a.korvo", "const A:\n    x is Real: 1\nB is A:\n    y is Real: 2\n"}},
         {"20013 3:1 a.korvo"}},
        {"bases are looked up as models only", {{"a.korvo", "A is Real\n"}}, {"20001 1:6 a.korvo"}},
        {"unknown base", {{"a.korvo", "A is Nothing.Here\n"}}, {"20001 1:6 a.korvo"}},
        {"member typed with its own model",
         {{"a.korvo", "Car:\n    me is Car\n    x is Real: 1\n"}},
         {"20001 2:11 a.korvo"}},
        {"member of an unknown type", {{"a.korvo", "Car:\n    w is Wheel\n"}}, {"20001 2:10 a.korvo"}},
        {"array of an unknown type", {{"a.korvo", "Car:\n    w is Wheel[]\n"}}, {"20001 2:10 a.korvo"}},
        {"binary operator with one parameter",
         {{"a.korvo", "operator +(a: Real) -> Real\n"}},
         {"20010 1:10 a.korvo"}},
        {"minus with one or two parameters",
         {{"a.korvo", "operator -(a: Real) -> Real\noperator -(a: Int, b: Int) -> Int\n"}},
         {}},
        {"minus with three parameters",
         {{"a.korvo", "operator -(a: Real, b: Real, c: Real) -> Real\n"}},
         {"20010 1:10 a.korvo"}},
        {"repeated parameter names",
         {{"a.korvo", "Car:\n    fn f(a: Real, a: Real, a: Real) -> Real\n"}},
         {"20006 2:19 a.korvo [a]", "20006 2:28 a.korvo [a]", "20006 2:28 a.korvo [a]"}},
        {"parameter, return and operator types not found",
         {{"a.korvo", "Car:\n    fn f(a: Wheel) -> Tyre\noperator *(a: Real, b: Hub) -> Rim\n"}},
         {"20001 2:13 a.korvo", "20001 2:23 a.korvo", "20001 3:24 a.korvo", "20001 3:32 a.korvo"}},
        {"each document reports with its own source id",
         {{"one.korvo", "A:\n    w is Wheel\n"}, {"two.korvo", "B is A:\n    t is Tyre\n"}},
         {"20001 2:10 one.korvo", "20001 2:10 two.korvo"}},
        {"a model that is its own base",
         {{"a.korvo", "A is A\n"}},
         {"30004 1:1 a.korvo [A]"}},
        {"two models based on each other",
         {{"a.korvo", "A is B:\n    x is Real: 1\nB is A:\n    y is Real: 2\n"}},
         {"30004 1:1 a.korvo [A, B]", "30004 3:1 a.korvo [B, A]"}},
        {"a cycle across documents and namespaces, reported in visiting order",
         {{"one.korvo", "A is Q.C\n", {"P"}}, {"two.korvo", "B is P.A\nC is B\n", {"Q"}}},
         {"30004 1:1 one.korvo [P.A, Q.C, Q.B]", "30004 1:1 two.korvo [Q.B, P.A, Q.C]",
          "30004 2:1 two.korvo [Q.C, Q.B, P.A]"}},
        {"a model based on a cycle is not part of it",
         {{"a.korvo", "A is B\nB is A\nC is A\nD is C\n"}},
         {"30004 1:1 a.korvo [A, B]", "30004 2:1 a.korvo [B, A]"}},
    };
    expectDiagnostics(rows, Stage::Pass1);
}

// B starts with four members. The pass drops me, typed with B itself, and f, whose return type is
// unknown, while y and g stay in their order. B lacks the const of its base, yet this error does
// not unbind the base.
TEST(Pass1Test, BindsAndRemovesWhatTheChecksLeave) {
    auto run = runUpTo({{"a.korvo",
                         "const A:\n    x is Real: 1\n"
                         "B is A:\n    me is B\n    y is Real: 2\n    fn f(a: Real) -> Nothing\n    fn g() -> Real\n"}},
                       Stage::Pass1);
    auto a = modelNamed(run.documents[0], "A");
    auto b = modelNamed(run.documents[0], "B");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(b->getExtends(), a) << "the base stays bound despite the missing const";
    ASSERT_EQ(b->getMembers().size(), 2u) << "the self-typed member and the method without return type go";
    auto y = b->getMembers()[0]->asVarAssignment();
    ASSERT_TRUE(y);
    EXPECT_EQ(y->getType(), run.context->getRealType());
    // The symbols have to agree with the members left: a removed member must not be findable by
    // name, and x is found although B does not declare it.
    EXPECT_TRUE(b->hasNewSymbol("y"));
    EXPECT_TRUE(b->hasNewSymbol("g"));
    EXPECT_FALSE(b->hasNewSymbol("f"));
    EXPECT_FALSE(b->hasNewSymbol("me"));
    EXPECT_TRUE(b->hasNewSymbol("x")) << "through the base";
}

TEST(Pass1Test, CyclicBasesAreCutAndRemoved) {
    // The run goes beyond the first pass to the symbol tree, so the later stages have to cope with
    // C, whose base has left the document.
    auto run = runUpTo({{"a.korvo", "A is B\nB is A\nC is A\n"}}, Stage::SymbolTree);
    const auto& members = run.documents[0]->getMembers();
    ASSERT_EQ(members.size(), 1u) << "the models of the cycle leave the document";
    auto c = members[0]->asModelDeclaration();
    ASSERT_TRUE(c);
    // C keeps its link to A, but the link from A to B is cut, so a walk up the bases of C ends
    // after one step at an invalid model.
    ASSERT_TRUE(c->getExtends());
    EXPECT_EQ(c->getExtends()->getExtends(), nullptr);
    EXPECT_FALSE(c->getExtends()->isValid());
    // The later passes and the symbol tree of C end, and the cycle is reported only once per model.
    EXPECT_THAT(diagnostics(run.analysisErrors()),
                ElementsAreArray({"30004 1:1 a.korvo [A, B]", "30004 2:1 a.korvo [B, A]"}));
}

TEST(Pass1Test, AnalysingAModelOnABaseCycleEnds) {
    // Only the model is chosen and the stage is left at its default, with members that refer to
    // each other, so more than the first pass has to end on a model that was its own base.
    AnalysisOptions options;
    options.model = "A";
    auto run = analyze({{"a.korvo", "A is A:\n    x is Real: 1\n    y is Real: x\n    fn f() -> Real\n"}}, options);
    ASSERT_EQ(run.syntaxErrors, 0u);
    EXPECT_THAT(diagnostics(run.analysisErrors()), ElementsAreArray({"30004 1:1 a.korvo [A]"}));
    EXPECT_FALSE(run.model->isValid());
    EXPECT_EQ(run.model->getExtends(), nullptr);
}

}  // namespace
}  // namespace Korvo::Testing
