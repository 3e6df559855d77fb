// Nested declarations (when a loading context disallows them) and duplicate
// declarations within one scope.

#include <gmock/gmock.h>

#include "korvo.analysis/BindOwningModelAndDocumentVisitor.h"
#include "korvo.analysis/InvalidateLocalDuplicateSymbolsVisitor.h"
#include "korvo.analysis/InvalidateNestedDeclarationsVisitor.h"
#include "PassTestRun.h"

namespace Korvo::Testing {
namespace {

using ::testing::ElementsAreArray;

// Pins two checks on declarations: error 20014 for nested declarations in a run that disallows
// them, and error 20006 for a name declared again in its scope. Most cases go from model text
// through the shared run helper up to the local duplicates stage, comparing the exact diagnostics
// or inspecting what is left of the tree. The last case builds its tree by hand and so runs owner
// binding, the nested check and the duplicate check itself, in that order. Rejected nodes are told
// apart by whether they leave their parent or stay in it marked invalid.
const char* const kLocalCar =
    "Car:\n"
    "    wheel is Wheel:\n"
    "        rim is Rim\n"
    "    wheel.hub is Hub\n"
    "    wheel.radius: 0.3\n";

// In the shared text 3:9 is rim, declared inside the block of wheel, and 4:5 is the first segment
// of wheel.hub. The line wheel.radius: 0.3 is dotted too but passes, because it has no type and so
// declares nothing.
TEST(NestedDeclarationsTest, ReportsEveryNestedDeclarationWhenDisallowed) {
    const DiagnosticsRow rows[] = {
        {"a typed member in a block and a dotted declaration", {{"car.korvo", kLocalCar}},
         {"20014 3:9 car.korvo", "20014 4:5 car.korvo"}},
        {"declarations inside a rejected one are reported too",
         {{"a.korvo", "M:\n    a.b is A:\n        c is C:\n            d becomes D\n        e: 1\n"}},
         {"20014 2:5 a.korvo", "20014 3:9 a.korvo", "20014 4:13 a.korvo"}},
        {"plain assignments and one-segment declarations pass",
         {{"a.korvo", "M:\n    a is A:\n        b: 1\n    a.c: 2\n    d is Real: 1\n"}}, {}},
    };
    // The last argument disallows nested declarations; left out, it defaults to true and the
    // nested rows would expect too much.
    expectDiagnostics(rows, Stage::LocalDuplicates, false);
}

TEST(NestedDeclarationsTest, AllowedByDefault) {
    auto run = runUpTo({{"car.korvo", kLocalCar}}, Stage::LocalDuplicates);
    EXPECT_TRUE(run.analysisErrors().empty());
}

// A rejected member directly in the model, wheel.hub, can no longer be found, while rim, rejected
// inside a block, is still found at its depth but is invalid. Code walking a block after this
// stage therefore has to look at isValid.
TEST(NestedDeclarationsTest, RejectedModelMembersAreRemovedBlockMembersStay) {
    auto run = runUpTo({{"car.korvo", kLocalCar}}, Stage::LocalDuplicates, false);
    auto car = modelNamed(run.documents[0], "Car");
    ASSERT_TRUE(car);
    EXPECT_FALSE(memberNamed(car, "wheel.hub"));
    ASSERT_TRUE(memberNamed(car, "wheel.radius"));
    auto rim = memberNamed(car, "rim");
    ASSERT_TRUE(rim);
    EXPECT_FALSE(rim->isValid());
}

// The first declaration goes unreported and each later one is reported at its own name: the method
// x at 5:8, after "fn ", and p.q at 4:7, its last segment. The bracketed text is the complete path
// that clashed.
TEST(LocalDuplicatesTest, ReportsLaterDeclarationsOfOneScope) {
    const DiagnosticsRow rows[] = {
        {"variables and a method share one name set",
         {{"tank.korvo", "Tank:\n    x is Real\n    x is Int\n    x becomes Bool\n    fn x() -> Real\n"}},
         {"20006 3:5 tank.korvo [x]", "20006 4:5 tank.korvo [x]", "20006 5:8 tank.korvo [x]"}},
        {"a nested member enters its complete path",
         {{"tank.korvo", "Tank:\n    p is P:\n        q is Real\n    p.q is Int\n"}},
         {"20006 4:7 tank.korvo [p.q]"}},
        {"plain assignments are not declarations",
         {{"tank.korvo", "Tank:\n    x is Real\n    x: 1\n    x: 2\n"}}, {}},
        {"top-level models of one document",
         {{"box.korvo", "Box is Real\nBox:\n    Box is Real\nBox\n"}},
         {"20006 2:1 box.korvo [Box]", "20006 4:1 box.korvo [Box]"}},
        {"a top-level variable and a model of one name",
         {{"box.korvo", "Box is Real: 1\nBox:\n    Box is Real\n"}}, {"20006 2:1 box.korvo [Box]"}},
        {"each model is a scope of its own, bases not consulted",
         {{"a.korvo", "A:\n    x is Real\nB is A:\n    x is Real\n"}}, {}},
        {"two documents are two scopes", {{"one.korvo", "Box\n"}, {"two.korvo", "Box\n"}}, {}},
        {"each error carries the source of its own document",
         {{"one.korvo", "A:\n    x is Real\n    x is Real\n"}, {"two.korvo", "B:\n    fn f()\n    fn f()\n"}},
         {"20006 3:5 one.korvo [x]", "20006 3:8 two.korvo [f]"}},
    };
    expectDiagnostics(rows, Stage::LocalDuplicates);
}

TEST(LocalDuplicatesTest, KeepsTheFirstDeclaration) {
    auto run = runUpTo({{"tank.korvo", "Tank:\n    x is Real\n    x is Int\n    fn x() -> Real\n    y: 1\nTank\n"}},
                       Stage::LocalDuplicates);
    auto tank = modelNamed(run.documents[0], "Tank");
    ASSERT_TRUE(tank);
    // Of the four members of the first Tank, the second x and the method x are gone, which leaves
    // x is Real and y.
    ASSERT_EQ(tank->getMembers().size(), 2u);
    EXPECT_EQ(tank->getMembers()[0]->asVarAssignment()->getTypeSegments().front().lexeme, "Real");
    ASSERT_EQ(run.documents[0]->getMembers().size(), 2u) << "rejected top-level models wait for the first check";
    EXPECT_FALSE(run.documents[0]->getMembers()[1]->isValid());
}

// Trees built in code may hold what no text parses to: a dotted top-level
// variable, or a top-level variable with a block.
TEST(LocalDeclarationsTest, TreesBuiltWithoutTextReportWithTheSourceOfTheirOwners) {
    // Positions are given by hand because the expected diagnostics are read from these tokens.
    auto id = [](const std::string& lexeme, size_t line, size_t column) {
        return Token(TokenType::Identifier, lexeme, line, column);
    };
    auto is = Token::Keyword(TokenType::Is);
    auto dotted = VarAssignment::create({id("x", 1, 1), id("y", 1, 3)}, is, {id("Real", 1, 8)}, {}, {}, nullptr);
    auto q = VarAssignment::create({id("q", 3, 5)}, is, {id("Real", 3, 10)}, {}, {}, nullptr);
    // The block of v holds q, and v comes before later in the document, so q counts as the first
    // declaration and later as the repeat.
    auto v = VarAssignment::create({id("v", 2, 1)}, is, {id("V", 2, 6)}, {}, {q}, nullptr);
    auto later = VarAssignment::create({id("q", 4, 1)}, is, {id("Int", 4, 6)}, {}, {}, nullptr);
    auto document = Document::create("built.korvo", {dotted, v, later});

    auto reporter = std::make_shared<ErrorReporter>();
    // Binding comes first because the checks take the source they report from the owners it sets.
    BindOwningModelAndDocumentVisitor().bind(document);
    InvalidateNestedDeclarationsVisitor(reporter).validate(document);
    InvalidateLocalDuplicateSymbolsVisitor(reporter).validate(document);
    // The nested check names the owning model's source, and a top-level variable has none;
    // members of a top-level variable's block belong to no declaration and share the document's scope.
    EXPECT_THAT(diagnostics(reporter->getErrors()), ElementsAreArray({"20014 1:1 ", "20006 4:1 built.korvo [q]"}));
    // Both rejected nodes are top-level, so they are only marked invalid and the document keeps
    // its three members.
    EXPECT_FALSE(dotted->isValid());
    EXPECT_TRUE(q->isValid());
    EXPECT_FALSE(later->isValid());
    EXPECT_EQ(document->getMembers().size(), 3u);
    document->unbind();
}

}  // namespace
}  // namespace Korvo::Testing
