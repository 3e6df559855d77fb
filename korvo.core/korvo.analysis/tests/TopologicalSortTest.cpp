// Order of the stored assignment paths of a model and the diagnostics of the
// sort: dependencies, containment, becomes, const models and cycles.

#include <gtest/gtest.h>

#include "AnalysisFixture.h"
#include "ContainmentModel.h"
#include "korvo.analysis/SymbolTree.h"
#include "korvo.analysis/TopologicalSort.h"
#include "korvo.error/ErrorCodes.h"
#include "DiagnosticText.h"

namespace Korvo::Testing {
namespace {

// One row of the order table. Both lists are compared whole, so a missing, extra or moved entry
// fails the row, and an empty diagnostics list demands that neither the analysis nor the sort
// reports anything.
struct SortCase {
    // Becomes the last part of the gtest name, so it must be unique within the table and hold only
    // letters, digits and underscores.
    const char* name;
    const char* text;
    std::vector<std::string> paths;        // stored paths, as toString texts
    std::vector<std::string> diagnostics;  // every diagnostic of analysis and sort
};

AnalysisRun analyzeAndSort(const std::string& text, const std::string& model = "") {
    auto run = analyze(text, model);
    if (run.context && run.context->getSymbolTree())
        TopologicalSort::sortForModelDeclaration(run.model, run.context->getSymbolTree(), run.reporter);
    return run;
}

std::vector<bool> validFlags(const ModelDeclaration& model) {
    std::vector<bool> flags;
    for (const auto& path : model.getTopologicalSort())
        flags.push_back(path->isValid());
    return flags;
}

class SortOrder : public ::testing::TestWithParam<SortCase> {};

TEST_P(SortOrder, StoresPathsInDependencyOrder) {
    const auto& c = GetParam();
    auto run = analyzeAndSort(c.text);
    ASSERT_TRUE(run.model);
    EXPECT_EQ(storedPathTexts(*run.model), c.paths);
    EXPECT_EQ(diagnosticTexts(*run.reporter), c.diagnostics);
}

// Paths with nothing left to wait for come out as from a stack: a, b and c without dependencies
// give c, b, a. Where a releases b and then c, c comes off first, hence a, c, b. In a chain only
// one path is ready at a time, so d, c, b, a in the text still give a, b, c, d. What never becomes
// ready, a cycle and its dependents, follows at the end and is named in one 20008 report at the
// model's line, such as 3:1 for an M on line three.
INSTANTIATE_TEST_SUITE_P(
    Sort, SortOrder,
    ::testing::Values(
        SortCase{"ValueDependencyComesFirst",
                 "M:\n"
                 "    b is Real: a + 1\n"
                 "    a is Real: 1\n",
                 {"M.a", "M.b"},
                 {}},
        SortCase{"IndependentPathsComeOutLastInFirstOut",
                 "M:\n"
                 "    a is Real: 1\n"
                 "    b is Real: 2\n"
                 "    c is Real: 3\n",
                 {"M.c", "M.b", "M.a"},
                 {}},
        SortCase{"PathsReleasedByOnePathFollowTheirEdgeOrder",
                 "M:\n"
                 "    a is Real: 1\n"
                 "    b is Real: a\n"
                 "    c is Real: a\n",
                 {"M.a", "M.c", "M.b"},
                 {}},
        SortCase{"ChainOfDependencies",
                 "M:\n"
                 "    d is Real: c * 2\n"
                 "    c is Real: b - 1\n"
                 "    b is Real: a / 3\n"
                 "    a is Real: 1\n",
                 {"M.a", "M.b", "M.c", "M.d"},
                 {}},
        SortCase{"ContainedPathComesAfterItsContainer",
                 "P:\n"
                 "    x is Real\n"
                 "M:\n"
                 "    p.x: 2\n"
                 "    p is P: q\n"
                 "    q is P:\n"
                 "        x: 1\n",
                 {"M.q.x", "M.p", "M.p.x"},
                 {}},
        // A value that reads a whole object comes after every valued path of
        // the object; the readers come out as the edges of the last of those
        // paths release them.
        SortCase{"ReadersOfAWholeObjectComeAfterAllItsPaths",
                 "B:\n"
                 "    x is Real: 1\n"
                 "    y is Real: 2\n"
                 "M:\n"
                 "    b is B\n"
                 "    r is B[]: [b]\n"
                 "    s is B[]: [b]\n"
                 "    t is Real: 3\n",
                 {"M.t", "M.b.B.y", "M.b.B.x", "M.s", "M.r"},
                 {}},
        SortCase{"ReadersOfAnObjectOfItsMemberAndOfAPathBelowThem",
                 kObjectAndMemberReads,
                 {"M.b.B.x", "M.w", "M.b.c.z", "M.s", "M.q", "M.r"},
                 {}},
        SortCase{"AnObjectReadByAPathInsideItIsACycle",
                 "B:\n"
                 "    x is Real: 1\n"
                 "    all is B[]\n"
                 "M:\n"
                 "    b is B\n"
                 "    b.all: [b]\n"
                 "    c is Real: 2\n",
                 {"M.c", "M.b.B.x", "M.b.all"},
                 {"20008 4:1 M: M.b.all"}},
        SortCase{"NestedContainedPathsComeAfterTheirContainers",
                 kNestedContainment,
                 {"M.m.z", "M.k.c.z", "M.k.x", "M.p", "M.p.x", "M.p.c", "M.p.c.z"},
                 {}},
        SortCase{"BecomesGrowsOnlyBelowTheOldType",
                 "Foo:\n"
                 "    a is Real: 1\n"
                 "Bar is Foo:\n"
                 "    b is Real: 2\n"
                 "Base:\n"
                 "    x is Foo\n"
                 "M is Base:\n"
                 "    x becomes Bar\n",
                 {"M.Base.x.Foo.a", "M.x.Bar.b"},
                 {}},
        SortCase{"DerivedValueWinsOverBaseValue",
                 "B:\n"
                 "    x is Real: 1\n"
                 "M is B:\n"
                 "    x: 2\n",
                 {"M.x"},
                 {}},
        SortCase{"CycleIsAppendedInvalidInTreeOrder",
                 "M:\n"
                 "    a is Real: b\n"
                 "    b is Real: a\n"
                 "    c is Real: 1\n",
                 {"M.c", "M.a", "M.b"},
                 {"20008 1:1 M: M.a, M.b"}},
        SortCase{"SelfReferenceIsACycleOfOne",
                 "M:\n"
                 "    x is Real: x + 1\n",
                 {"M.x"},
                 {"20008 1:1 M: M.x"}},
        SortCase{"DependentOfACycleJoinsTheRemainder",
                 "M:\n"
                 "    d is Real: a\n"
                 "    a is Real: b\n"
                 "    b is Real: a\n",
                 {"M.d", "M.a", "M.b"},
                 {"20008 1:1 M: M.d, M.a, M.b"}},
        SortCase{"CycleOfTopLevelVariablesReachesTheModel",
                 "a is Real: b\n"
                 "b is Real: a\n"
                 "M:\n"
                 "    v is Real: a\n"
                 "    w is Real: 1\n",
                 {"M.w", "a", "b", "M.v"},
                 {"20008 3:1 M: a, b, M.v"}},
        SortCase{"ModelWithoutValuesStoresEmptyTypesThenAnnotations",
                 "E\n"
                 "M:\n"
                 "    .title: \"t\"\n"
                 "    e is E\n",
                 {"M.e", "M.title"},
                 {}}),
    [](const auto& info) { return std::string(info.param.name); });

// c waits for nothing, so it is stored first and stays valid, while a and b wait for each other
// and are appended after it as invalid. The flags follow that stored order, not the order of the
// text.
TEST(SortValidity, CycleMarksItsPathsInvalidAndKeepsTheOthers) {
    auto run = analyzeAndSort(
        "M:\n"
        "    a is Real: b\n"
        "    b is Real: a\n"
        "    c is Real: 1\n");
    ASSERT_TRUE(run.model);
    EXPECT_EQ(validFlags(*run.model), (std::vector<bool>{true, false, false}));
}

TEST(SortValidity, SortingAgainReplacesTheStoredOrder) {
    auto run = analyzeAndSort("M:\n    a is Real: 1\n    b is Real: a\n");
    ASSERT_TRUE(run.model);
    // The model was already sorted once inside analyzeAndSort. This second call must replace that
    // result: if it appended instead, the list would read M.a, M.b, M.a, M.b and the comparison
    // below would fail.
    TopologicalSort::sortForModelDeclaration(run.model, run.context->getSymbolTree(), run.reporter);
    EXPECT_EQ(storedPathTexts(*run.model), (std::vector<std::string>{"M.a", "M.b"}));
}

struct ConstCase {
    const char* name;
    const char* text;
    // Code, then line and column of the last name in the assigned path: for 20012 4:7 the text's
    // fourth line is c.v: 2 after four blanks, which puts v in column 7. Repeats and order count
    // in the comparison.
    std::vector<std::string> diagnostics;  // 20012 only
};

class ConstModelAssignment : public ::testing::TestWithParam<ConstCase> {};

TEST_P(ConstModelAssignment, ReportsAssignmentsInsideConstModels) {
    const auto& c = GetParam();
    auto run = analyzeAndSort(c.text);
    ASSERT_TRUE(run.model);
    EXPECT_EQ(diagnosticTexts(*run.reporter, {SemanticError::ConstModelAssignment}), c.diagnostics);
}

// A path is reported once for each const-typed member it passes through on the way to its last
// element: c.d.v passes c and d and gives two reports, c.u passes only c and gives one, n.v passes
// none and gives none. Paths copied from a type count for every member of that type: a, b and d of
// type T give 5:7 three times for c.v, but 7:7 only twice for c.w, because b assigns b.c.w itself
// and is reported at 12:9 instead.
INSTANTIATE_TEST_SUITE_P(
    Sort, ConstModelAssignment,
    ::testing::Values(
        // A member typed with a const model refers to that model implicitly;
        // an assignment inside it is recorded only when it comes first.
        ConstCase{"MemberOfConstTypedMemberIsRejected",
                  "const C:\n"
                  "    v is Real: 1\n"
                  "M:\n"
                  "    c.v: 2\n"
                  "    c is C\n",
                  {"20012 4:7"}},
        ConstCase{"WholeConstTypedMemberMayBeAssigned",
                  "const C:\n"
                  "    v is Real: 1\n"
                  "M:\n"
                  "    c is C: C\n",
                  {}},
        ConstCase{"ConstModelAssignsItsOwnMembers",
                  "const C:\n"
                  "    v is Real: 1\n"
                  "M:\n"
                  "    w is Real: 0\n",
                  {}},
        ConstCase{"TwoConstTypedMembersOnOnePathGiveTwoReports",
                  "const D:\n"
                  "    v is Real: 1\n"
                  "const C:\n"
                  "    d is D\n"
                  "M:\n"
                  "    c.d.v: 2\n"
                  "    c is C\n",
                  {"20012 6:9", "20012 6:9"}},
        // Paths through one const-typed member, with others between them
        // and on either side: each is counted for itself.
        ConstCase{"PathsThroughOneConstMemberApartAreEachRejected",
                  "const D:\n"
                  "    v is Real: 1\n"
                  "    w is Real: 1\n"
                  "const C:\n"
                  "    d is D\n"
                  "    u is Real: 1\n"
                  "N:\n"
                  "    v is Real: 1\n"
                  "M:\n"
                  "    c.d.v: 2\n"
                  "    n.v: 3\n"
                  "    c.u: 4\n"
                  "    e.d.w: 5\n"
                  "    c.d.w: 6\n"
                  "    n is N\n"
                  "    c is C\n"
                  "    e is C\n",
                  {"20012 10:9", "20012 10:9", "20012 14:9", "20012 14:9", "20012 12:7", "20012 13:9",
                   "20012 13:9"}},
        // Members of one type share the paths the type gives, each copy
        // with its own leading elements.
        ConstCase{"CopiedPathsThroughConstMembersAreEachRejected",
                  "const C:\n"
                  "    v is Real: 1\n"
                  "    w is Real: 1\n"
                  "T:\n"
                  "    c.v: 2\n"
                  "    u is Real: 3\n"
                  "    c.w: 4\n"
                  "    c is C\n"
                  "M:\n"
                  "    a is T\n"
                  "    b is T\n"
                  "    b.c.w: 5\n"
                  "    d is T\n",
                  {"20012 5:7", "20012 7:7", "20012 12:9", "20012 5:7", "20012 5:7", "20012 7:7"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The report is only a diagnostic: unlike a cycle, it leaves the rejected path in its place in the
// order and still valid.
TEST(SortConstModel, ReportDoesNotChangeOrderOrValidity) {
    auto run = analyzeAndSort(
        "const C:\n"
        "    v is Real: 1\n"
        "M:\n"
        "    c.v: 2\n"
        "    c is C\n");
    ASSERT_TRUE(run.model);
    // Typing c with the const model C makes M.c depend on C.v, so the model's own value comes
    // first; M.c.v lies inside M.c and follows its container.
    EXPECT_EQ(storedPathTexts(*run.model), (std::vector<std::string>{"C.v", "M.c", "M.c.v"}));
    for (const auto& path : run.model->getTopologicalSort())
        EXPECT_TRUE(path->isValid()) << path->toString();
}

// The sort takes its empty-type and annotation paths and the outer types of
// its paths from one walk of the tree: they are what the tree's own lookups
// give, for paths from model and variable roots, through bases and nested
// blocks.
TEST(SortResult, GroupsAndOuterTypesAreWhatTheTreeLookupsGive) {
    // E is a member of both P and M, annotations stand in P, in M and in the block of q, and v.y
    // gives r a dependency on a path that starts at a variable, not at the model.
    const char* text =
        "E\n"
        "P:\n"
        "    .note: \"p\"\n"
        "    x is Real: 1\n"
        "    e is E\n"
        "Q is P:\n"
        "    y is Real: x\n"
        "v is Q\n"
        "M:\n"
        "    .title: \"t\"\n"
        "    e is E\n"
        "    q is Q:\n"
        "        .unit: \"u\"\n"
        "        x: 2\n"
        "    r is Real: v.y\n";
    auto run = analyzeAndSort(text);
    ASSERT_TRUE(run.model && run.context && run.context->getSymbolTree());
    const auto& tree = *run.context->getSymbolTree();
    const auto texts = [](const std::vector<std::shared_ptr<TopologicalPath>>& paths) {
        std::vector<std::string> result;
        for (const auto& path : paths)
            result.push_back(path->toString());
        return result;
    };
    const auto stored = storedPathTexts(*run.model);
    const auto empty = texts(tree.lookupEmptyTypes());
    const auto annotations = texts(tree.lookupAnnotations());
    // Both groups must hold something, or the two range comparisons below would compare nothing
    // and pass.
    ASSERT_FALSE(empty.empty());
    ASSERT_FALSE(annotations.empty());
    // Keeps the iterator arithmetic below within the vector and the two groups from overlapping.
    ASSERT_GE(stored.size(), empty.size() + annotations.size());
    // Empty types are expected at the very front and annotations at the very back, each group in
    // the order of its lookup.
    EXPECT_EQ(std::vector<std::string>(stored.begin(), stored.begin() + empty.size()), empty);
    EXPECT_EQ(std::vector<std::string>(stored.end() - annotations.size(), stored.end()), annotations);

    for (const auto& path : run.model->getTopologicalSort()) {
        const auto expected = tree.lookupTypesFromPath(path);
        std::vector<std::shared_ptr<Type>> outer;
        // Only symbol elements are collected, one outer type for each, so that entry i lines up
        // with entry i of the lookup. The vectors hold shared pointers and compare by address: the
        // path must carry the very Type objects the tree returns, not equal copies.
        for (const auto& element : path->getPath())
            if (element.isSymbol())
                outer.push_back(element.getOuterType());
        EXPECT_EQ(outer, expected) << path->toString();
    }
}

// Paths of members of one type share the elements the type gives, and
// paths of one member share its leading ones: every path still carries the
// outer types its own lookup gives, however the paths before it shared.
class SortOuterTypes : public ::testing::TestWithParam<const char*> {};

// Sorts the text and then asks the tree again for each stored path, so the types found on its
// elements are checked against a separate lookup. The instances have no name function, so gtest
// numbers them 0, 1 and 2 in the order of the list.
TEST_P(SortOuterTypes, EveryPathCarriesTheTypesItsLookupGives) {
    auto run = analyzeAndSort(GetParam());
    ASSERT_TRUE(run.model && run.context && run.context->getSymbolTree());
    const auto& tree = *run.context->getSymbolTree();
    ASSERT_FALSE(run.model->getTopologicalSort().empty());
    for (const auto& path : run.model->getTopologicalSort()) {
        std::vector<std::shared_ptr<Type>> outer;
        for (const auto& element : path->getPath())
            if (element.isSymbol())
                outer.push_back(element.getOuterType());
        EXPECT_EQ(outer, tree.lookupTypesFromPath(path)) << path->toString();
    }
}

INSTANTIATE_TEST_SUITE_P(Sort, SortOuterTypes,
                         ::testing::Values(
                             // Members of one type, one of them with a value of its own below.
                             "A:\n"
                             "    x is Real: 1\n"
                             "    y is Real: x\n"
                             "B:\n"
                             "    a is A\n"
                             "    b is A\n"
                             "    z is Real: 3\n"
                             "M:\n"
                             "    p is B\n"
                             "    q is B\n"
                             "    q.a.x: 4\n"
                             "    r is A\n"
                             "    s is B\n",
                             // Types nested three deep, a base between, and a
                             // member assigned in its owner's block.
                             "C:\n"
                             "    v is Real: 1\n"
                             "D:\n"
                             "    c is C\n"
                             "    d is C:\n"
                             "        v: 2\n"
                             "E is D:\n"
                             "    w is Real: c.v\n"
                             "F:\n"
                             "    e is E\n"
                             "    f is D\n"
                             "M:\n"
                             "    g is F\n"
                             "    h is E\n"
                             "    g.e.d.v: 5\n"
                             "    k is F\n",
                             // Paths from one member that run through differently typed members.
                             "P:\n"
                             "    n is Integer: 1\n"
                             "Q:\n"
                             "    m is Real: 2\n"
                             "R:\n"
                             "    p is P\n"
                             "    q is Q\n"
                             "    t is P\n"
                             "M:\n"
                             "    a is R\n"
                             "    b is R\n"
                             "    a.q.m: 3\n"
                             "    b.p.n: 4\n"));

// Comparing two runs alone would let through a result that is wrong in the same way twice, so the
// order and the missing assignments are also held against fixed lists.
TEST(SortDeterminism, TwoRunsOfOneTextGiveTheSameOrderAndReports) {
    const char* text =
        "T:\n"
        "    u is Real\n"
        "    v is Real\n"
        "M:\n"
        "    a is Real: 1\n"
        "    b is Real: a\n"
        "    c is Real: a\n"
        "    d is Real: b + c\n"
        "    e is Real: 5\n"
        "    s is T\n"
        "    t is T\n";
    auto first = analyzeAndSort(text);
    auto second = analyzeAndSort(text);
    ASSERT_TRUE(first.model && second.model);
    EXPECT_EQ(storedPathTexts(*first.model), storedPathTexts(*second.model));
    EXPECT_EQ(diagnosticTexts(*first.reporter), diagnosticTexts(*second.reporter));
    // a and e wait for nothing and e, the later one, comes out first. a then releases b and c, of
    // which c comes out first; d needs both and is last. The members of s and t have no values and
    // so no stored paths.
    EXPECT_EQ(storedPathTexts(*first.model), (std::vector<std::string>{"M.e", "M.a", "M.c", "M.b", "M.d"}));
    EXPECT_EQ(diagnosticTexts(*first.reporter, {SemanticError::MissingAssignment}),
              (std::vector<std::string>{"30003 10:5 M.s.u", "30003 10:5 M.s.v", "30003 11:5 M.t.u",
                                        "30003 11:5 M.t.v"}));
}

}  // namespace
}  // namespace Korvo::Testing
