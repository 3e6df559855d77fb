// The symbol tree of a model: which assignment gives each symbol its value,
// the growth diagnostics (20007, 30004), the final check (30003), the
// annotation paths and the lookups.

#include <gtest/gtest.h>

#include "AnalysisFixture.h"
#include "korvo.analysis/SymbolTree.h"
#include "korvo.analysis/SymbolTreeNode.h"
#include "korvo.analysis/TopologicalPath.h"
#include "korvo.error/ErrorCodes.h"
#include "korvo.nodes/Annotation.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/Expression.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.nodes/VarAssignment.h"
#include "DiagnosticText.h"

namespace Korvo::Testing {
namespace {

// Writes small models as source text, analyses them, and compares the resulting symbol tree with
// expected strings. The parameterised cases check valued paths, the first token of each value, and
// diagnostics written as code, line and column; a second suite generates a long chain of models to
// test cycles. The remaining tests probe single trees, either the one analyze grew or, where the
// roots or the reporter must be chosen, one grown directly by SymbolTree::fromRootNodes. Paths are
// compared as vectors, so their order counts as much as their content.
std::vector<std::string> pathTexts(const SymbolTree::Paths& paths) {
    std::vector<std::string> texts;
    for (const auto& path : paths)
        texts.push_back(path->toString());
    return texts;
}

// The first token of the value that a valued path records.
std::string valueText(const std::shared_ptr<TopologicalPath>& path) {
    // A path without a value yields empty text instead of a null dereference, so the list of
    // values keeps one entry per path and stays aligned with the list of paths.
    auto value = path->getValue();
    return value ? value->getFirstToken().lexeme : "";
}

// The annotation is the node of the path's last step, so the path must have at least one step. The
// lexeme is returned as written, which leaves the quotes of a string literal in the result.
std::string annotationValue(const std::shared_ptr<TopologicalPath>& path) {
    auto annotation = path->getPath().back().getNode()->asAnnotation();
    return annotation && annotation->getValue() ? annotation->getValue()->getFirstToken().lexeme : "";
}

// Takes the first match in document order. The result is null when no document declares the model,
// and the tests dereference it unchecked, so the name must occur in the analysed text.
ModelDeclPtr modelNamed(const AnalysisRun& run, const std::string& name) {
    for (const auto& document : run.documents)
        if (auto node = document->findFirstMemberOfType(name, NodeType::ModelDeclaration))
            return node->asModelDeclaration();
    return nullptr;
}

// One source text with everything its tree should yield. The entries of valued and values run in
// parallel: values[i] is the first token of the value at valued[i], so a path added to one list
// needs its token in the other.
struct TreeCase {
    const char* name;
    const char* text;
    const char* model;
    std::vector<std::string> valued;       // lookupMaximalValuedPaths as toString texts
    std::vector<std::string> values;       // first token of each recorded value
    std::vector<std::string> diagnostics;  // growth and final-check diagnostics
};

class SymbolTreeGrowth : public ::testing::TestWithParam<TreeCase> {};

// Three comparisons that do not stop at the first mismatch, so one run shows the paths, the values
// and the diagnostics together. Only the missing tree ends the test early, because everything
// after it dereferences the tree.
TEST_P(SymbolTreeGrowth, RecordsValuedPathsAndReports) {
    const auto& c = GetParam();
    auto run = analyze(c.text, c.model);
    ASSERT_TRUE(run.context && run.context->getSymbolTree());
    const auto valued = run.context->getSymbolTree()->lookupMaximalValuedPaths();
    EXPECT_EQ(pathTexts(valued), c.valued);
    std::vector<std::string> values;
    for (const auto& path : valued)
        values.push_back(valueText(path));
    EXPECT_EQ(values, c.values);
    // Only these three codes are asked for, so a case does not list other diagnostics that
    // analysing its text may raise.
    EXPECT_EQ(diagnosticTexts(*run.reporter, {SemanticError::SymbolAlreadyAssigned, SemanticError::MissingAssignment,
                                              SemanticError::CircularDependency}),
              c.diagnostics);
}

// A type name inside a path tells where the value came from. In M.y.T.z the type T of y supplies
// it; in M.y.z an assignment in M's own body does. A value on a member also ends the descent: with
// "a is T: w" the path M.a is listed, and the later "a.z: 2" gives neither a path nor a report.
// The lambda turns the name field into the test's name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Values, SymbolTreeGrowth,
    ::testing::Values(
        TreeCase{"SecondAssignmentInOneBodyIsReported",
                 "M:\n"
                 "    x is Real: 1\n"
                 "    x: 2\n",
                 "", {"M.x"}, {"1"}, {"20007 3:5"}},
        TreeCase{"SecondAssignmentInNestedBlockIsReported",
                 "T:\n"
                 "    z is Real\n"
                 "M:\n"
                 "    y is T:\n"
                 "        z: 1\n"
                 "    y.z: 2\n",
                 "M", {"M.y.z"}, {"1"}, {"20007 6:7"}},
        TreeCase{"DerivedValueHidesBaseValue",
                 "B:\n"
                 "    x is Real: 1\n"
                 "M is B:\n"
                 "    x: 2\n",
                 "", {"M.x"}, {"2"}, {}},
        TreeCase{"ValueCoversEverythingBelow",
                 "T:\n"
                 "    z is Real\n"
                 "M:\n"
                 "    w is T:\n"
                 "        z: 1\n"
                 "    a is T: w\n"
                 "    a.z: 2\n",
                 "M", {"M.w.z", "M.a"}, {"1", "w"}, {}},
        TreeCase{"OwnBodyBeatsMemberType",
                 "T:\n"
                 "    z is Real: 3\n"
                 "M:\n"
                 "    y is T\n"
                 "    y.z: 4\n",
                 "M", {"M.y.z"}, {"4"}, {}},
        TreeCase{"MemberTypeSuppliesValues",
                 "T:\n"
                 "    z is Real: 3\n"
                 "M:\n"
                 "    y is T\n",
                 "M", {"M.y.T.z"}, {"3"}, {}},
        // Members that only name a type get its symbols and values alike,
        // each on a path of its own; a member with values of its own, or
        // assigned below from outside, keeps them over the type's.
        TreeCase{"EachMemberOfOneTypeGetsPathsOfItsOwn",
                 "U:\n"
                 "    b is Real: 2\n"
                 "T:\n"
                 "    a is Real: 1\n"
                 "    n is U\n"
                 "M:\n"
                 "    p is T\n"
                 "    q is T\n"
                 "    r is T:\n"
                 "        a: 5\n"
                 "    s is T\n"
                 "    s.n.b: 7\n"
                 "    t is U\n",
                 "M",
                 {"M.p.T.a", "M.p.T.n.U.b", "M.q.T.a", "M.q.T.n.U.b", "M.r.a", "M.r.T.n.U.b", "M.s.n.b", "M.s.T.a",
                  "M.t.U.b"},
                 {"1", "2", "1", "2", "5", "2", "7", "1", "2"},
                 {}},
        // Members that assign some of their type's members themselves keep
        // those values, in the places their assignments gave them, and take
        // the rest from the type.
        TreeCase{"MembersWithAssignmentsOfTheirOwnKeepThemFirst",
                 "U:\n"
                 "    c is Real: 3\n"
                 "T:\n"
                 "    a is Real: 1\n"
                 "    b is Real: 2\n"
                 "    n is U\n"
                 "M:\n"
                 "    p is T:\n"
                 "        b: 5\n"
                 "    q is T:\n"
                 "        b: 6\n"
                 "    r is T:\n"
                 "        n.c: 8\n"
                 "    s is T:\n"
                 "        b: 9\n",
                 "M",
                 {"M.p.b", "M.p.T.a", "M.p.T.n.U.c", "M.q.b", "M.q.T.a", "M.q.T.n.U.c", "M.r.n.c", "M.r.T.a", "M.r.T.b",
                  "M.s.b", "M.s.T.a", "M.s.T.n.U.c"},
                 {"5", "1", "3", "6", "1", "3", "8", "1", "2", "9", "1", "3"},
                 {}},
        // A member that a derived model types anew grows the new type and
        // then takes its base's assignments below it; those stay with the
        // members of that derived model, not with another model's member
        // typed anew alike, nor with a member of the new type alone.
        TreeCase{"MemberTypedAnewKeepsWhatItsBaseAssigns",
                 "K:\n"
                 "    x is Real\n"
                 "K2 is K:\n"
                 "    y is Real: 2\n"
                 "B:\n"
                 "    k becomes K\n"
                 "    k.x: 9\n"
                 "D is B:\n"
                 "    k becomes K2\n"
                 "C:\n"
                 "    k becomes K\n"
                 "E is C:\n"
                 "    k becomes K2\n"
                 "M:\n"
                 "    d is D\n"
                 "    e is D\n"
                 "    f is E\n"
                 "    g is K2\n",
                 "M",
                 {"M.d.D.k.K2.y", "M.d.D.B.k.x", "M.e.D.k.K2.y", "M.e.D.B.k.x", "M.f.E.k.K2.y", "M.g.K2.y"},
                 {"2", "9", "2", "9", "2", "2"},
                 {"30003 18:5 M.g.x"}},
        TreeCase{"TopLevelVariableIsItsOwnRoot",
                 "g is Real: 5\n"
                 "M:\n"
                 "    x is Real: g\n",
                 "", {"g", "M.x"}, {"5", "g"}, {}},
        TreeCase{"PrimitiveWithoutValueIsMissing",
                 "M:\n"
                 "    x is Real\n",
                 "", {}, {}, {"30003 2:5 M.x"}},
        TreeCase{"EmptyModelTypeNeedsNoValue",
                 "E\n"
                 "M:\n"
                 "    e is E\n",
                 "", {}, {}, {}},
        TreeCase{"MissingMembersOfMemberTypeInTreeOrder",
                 "T:\n"
                 "    u is Real\n"
                 "    v is Real: 1\n"
                 "    w is Real\n"
                 "M:\n"
                 "    y is T\n",
                 "M", {"M.y.T.v"}, {"1"}, {"30003 6:5 M.y.u", "30003 6:5 M.y.w"}},
        // A member typed with its own model directly is rejected before the
        // tree grows; through a derived model the cycle reaches the tree.
        TreeCase{"ModelTypedWithItsDerivedModel",
                 "M:\n"
                 "    x is N\n"
                 "N is M\n",
                 "M", {}, {}, {"30004 1:1 M, M.x.N", "30003 2:5 M.x"}},
        TreeCase{"TwoModelsTypedWithEachOther",
                 "A:\n"
                 "    b is B\n"
                 "B:\n"
                 "    a is A\n",
                 "A", {}, {}, {"30004 1:1 A, A.b.B", "30003 2:5 A.b.a"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Models typed one inside the next, deeper than a descent keeps few enough
// open models to search in order: a model met again while open closes a
// cycle at any depth, once for each branch that reaches it, and the models
// of the chain are left invalid.
struct DeepCase {
    const char* name;
    const char* tail;  // the last model's member
    // Drives both expectations: true means one 30004 for each of M0's two branches and invalid
    // models along the chain, false means no error at all and valid models.
    bool cyclic;
};

class SymbolTreeDeepModels : public ::testing::TestWithParam<DeepCase> {};

TEST_P(SymbolTreeDeepModels, FindsCyclesAtAnyDepth) {
    // The chain runs from M0 to M40. The literals M39, M40 and M30 below, and in the cases' tails,
    // are tied to this number and must change with it.
    constexpr int kDepth = 40;
    // M0 holds the chain twice, so that a descent closes past the depth where
    // the open models are counted and opens it again.
    std::string text = "M0:\n    a is M1\n    b is M1\n";
    // Gives M1 to M39 one member each, typed with the next model. M40 is left out because its only
    // member is the tail, which either ends the chain with a value or leads back into it.
    for (int m = 1; m < kDepth; ++m)
        text += "M" + std::to_string(m) + ":\n    x is M" + std::to_string(m + 1) + "\n";
    text += "M" + std::to_string(kDepth) + ":\n    " + GetParam().tail + "\n";
    auto run = analyze(text, "M0");
    const auto cycles = diagnosticTexts(*run.reporter, {SemanticError::CircularDependency});
    if (GetParam().cyclic) {
        // Stops here on a wrong count, since the loop picks the expected branch by index: a first,
        // then b, in the order M0 declares them.
        ASSERT_EQ(cycles.size(), 2u);
        for (std::size_t i = 0; i < cycles.size(); ++i) {
            const std::string branch = i == 0 ? "a" : "b";
            // A result of 0 from rfind with start 0 means the text begins with the prefix. The
            // report starts at the root M0 even when the cycle closes at M30 or M3, so both cyclic
            // cases share this check.
            EXPECT_EQ(cycles[i].rfind("30004 1:1 M0, M0." + branch + ".M1, ", 0), 0u) << cycles[i];
            // Ten is the length of ".M39.x.M40". The listed chain ends with the last model opened,
            // not with the one that is met again.
            EXPECT_EQ(cycles[i].substr(cycles[i].size() - 10), ".M39.x.M40") << cycles[i];
        }
    } else {
        EXPECT_TRUE(cycles.empty());
        EXPECT_EQ(run.reporter->getErrorCount(), 0u);
    }
    // Samples both ends and the middle. With the tail "y is M30" the models M0 and M3 lie outside
    // the loop itself, yet they are open when it closes and so become invalid too.
    for (const char* name : {"M0", "M3", "M30", "M40"})
        EXPECT_EQ(modelNamed(run, name)->isValid(), !GetParam().cyclic) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Values, SymbolTreeDeepModels,
    ::testing::Values(DeepCase{"Acyclic", "v is Real: 1", false},
                      DeepCase{"BackToADeepModel", "y is M30", true},
                      DeepCase{"BackToAShallowModel", "y is M3", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SymbolTreeFinalCheck, MissingMemberNamesTheTypeDocument) {
    // The leading newline moves y to 3:5 while z stands at 2:5 in its own document, so the
    // expected position can only be that of the member y.
    auto run = analyze({{"t.korvo", "T:\n    z is Real\n"}, {"m.korvo", "\nM:\n    y is T\n"}}, "M");
    // Must hold before front() is called, which is undefined on an empty list.
    ASSERT_EQ(run.reporter->getErrorCount(), 1u);
    const auto& error = *run.reporter->getErrors().front();
    EXPECT_EQ(diagnosticText(error), "30003 3:5 M.y.z");
    EXPECT_EQ(error.getSourceId(), "t.korvo");
}

TEST(SymbolTreeFinalCheck, CycleInvalidatesTheOpenModels) {
    auto run = analyze("A:\n    b is B\nB:\n    a is A\n", "A");
    EXPECT_FALSE(modelNamed(run, "A")->isValid());
    EXPECT_FALSE(modelNamed(run, "B")->isValid());
    // Builds the path A.b from the model and its first member, then walks it to the node of b.
    auto b = run.context->getSymbolTree()->followPath(
        TopologicalPath::fromAppend(TopologicalPath::fromNode(modelNamed(run, "A")),
                                    modelNamed(run, "A")->getMembers().front()));
    ASSERT_TRUE(b);
    ASSERT_TRUE(b->getChild("a"));
    // The member that closes the cycle still gets a node, but nothing is grown beneath it. This is
    // what keeps two models typed with each other from expanding without end.
    EXPECT_TRUE(b->getChild("a")->getChildren().empty());
}

TEST(SymbolTreeAnnotations, FirstOfAnIdentifierStaysAndDocAttachesOnlyToMembers) {
    auto run = analyze(
        "B:\n"
        "    .unit: \"m\"\n"
        "    .title: \"base\"\n"
        "M is B:\n"
        "    .doc: \"about M\"\n"
        "    .title: \"one\"\n"
        "    .title: \"two\"\n"
        "    x is Real:\n"
        "        .doc: \"about x\"\n");
    ASSERT_TRUE(run.context && run.context->getSymbolTree());
    const auto annotations = run.context->getSymbolTree()->lookupAnnotations();
    // M's own title comes first, then what the base B adds, then the annotations of members. B's
    // title is absent because M already has one, and the .doc written directly in M is absent
    // because it belongs to no member.
    EXPECT_EQ(pathTexts(annotations), (std::vector<std::string>{"M.title", "M.B.unit", "M.x.doc"}));
    std::vector<std::string> values;
    for (const auto& path : annotations)
        values.push_back(annotationValue(path));
    // "one" shows that the first title in M's body stays: neither the later "two" nor the
    // inherited "base" replaces it.
    EXPECT_EQ(values, (std::vector<std::string>{"\"one\"", "\"m\"", "\"about x\""}));
}

TEST(SymbolTreeLookups, BaseAndOwnPathsReachOneNode) {
    auto run = analyze("B:\n    x is Real: 1\nM is B:\n    y is Real: 2\n");
    auto tree = run.context->getSymbolTree();
    auto m = modelNamed(run, "M");
    auto b = modelNamed(run, "B");
    auto x = b->getMembers().front();
    // Two spellings of the same member: M.B.x steps through the base, M.x goes straight to it.
    auto throughBase = TopologicalPath::fromAppend(TopologicalPath::fromAppend(TopologicalPath::fromNode(m), b), x);
    auto direct = TopologicalPath::fromAppend(TopologicalPath::fromNode(m), x);
    // Needed before the comparison below, since two failed lookups would both be null and compare
    // equal.
    ASSERT_TRUE(tree->followPath(throughBase));
    EXPECT_EQ(tree->followPath(throughBase), tree->followPath(direct));
    EXPECT_EQ(tree->lookupTypeFromPath(direct)->toString(), "Real");
    EXPECT_EQ(tree->lookupTypesFromPath(TopologicalPath::fromNode(m)).front()->toString(), "M");
    // Own values precede inherited ones, and the inherited one is listed through its base as M.B.x
    // although M.x reaches the same node.
    EXPECT_EQ(pathTexts(tree->lookupMaximalValuedPathsFromPath(TopologicalPath::fromNode(m))),
              (std::vector<std::string>{"M.y", "M.B.x"}));
}

TEST(SymbolTreeLookups, PathsFromOtherRootsOrNowhereGiveNothing) {
    auto run = analyze("K:\n    k is Real: 1\nM:\n    y is Real: 2\n", "M");
    auto tree = run.context->getSymbolTree();
    // K is declared in the same text, but the tree was grown for M, so a path starting at K
    // matches no root. Each lookup must answer with null or an empty list.
    auto notARoot = TopologicalPath::fromNode(modelNamed(run, "K"));
    EXPECT_FALSE(tree->followPath(notARoot));
    EXPECT_FALSE(tree->lookupTypeFromPath(notARoot));
    EXPECT_TRUE(tree->lookupTypesFromPath(notARoot).empty());
    EXPECT_TRUE(tree->lookupMaximalValuedPathsFromPath(notARoot).empty());
    EXPECT_FALSE(tree->followPath(nullptr));
    EXPECT_TRUE(tree->lookupMaximalValuedPathsFromPath(TopologicalPath::fromEmpty()).empty());
}

TEST(SymbolTreeLookups, TreeWithoutRootsIsEmpty) {
    auto reporter = std::make_shared<ErrorReporter>();
    auto tree = SymbolTree::fromRootNodes({}, reporter);
    EXPECT_TRUE(tree->lookupMaximalValuedPaths().empty());
    EXPECT_TRUE(tree->lookupAnnotations().empty());
    EXPECT_TRUE(tree->lookupEmptyTypes().empty());
    // The final check must also cope with having nothing to walk, and report nothing.
    tree->invalidatePathsAndReportErrors();
    EXPECT_EQ(reporter->getErrorCount(), 0u);
}

TEST(SymbolTreeLookups, RootListedTwiceKeepsOneNodeButGrowsTwice) {
    auto run = analyze("M:\n    x is Real: 1\n    x: 2\n");
    // A fresh reporter keeps the errors of this second tree apart from those analyze already
    // reported for the same text.
    auto reporter = std::make_shared<ErrorReporter>();
    auto tree = SymbolTree::fromRootNodes({run.model, run.model}, reporter);
    EXPECT_EQ(pathTexts(tree->lookupMaximalValuedPaths()), (std::vector<std::string>{"M.x"}));
    // Each pass over the body reports "x: 2" once. The second pass does not report "x is Real: 1"
    // against itself, otherwise there would be three entries.
    EXPECT_EQ(diagnosticTexts(*reporter), (std::vector<std::string>{"20007 3:5", "20007 3:5"}));
}

// Large maps of children and roots are indexed by hash: every symbol is
// still found, listed in the order of its declaration, and a second
// assignment is still caught.
TEST(SymbolTreeLookups, ManyRootsAndChildrenAreFoundInDeclarationOrder) {
    constexpr int kModels = 20;
    constexpr int kMembers = 30;
    std::string text;
    std::vector<std::string> expected;
    // Text and expected paths are built in the same loop, so expected holds 600 paths in
    // declaration order. The numbers are not padded, so sorting by name would put M10 before M2
    // and fail the comparison.
    for (int m = 0; m < kModels; ++m) {
        text += "M" + std::to_string(m) + ":\n";
        for (int x = 0; x < kMembers; ++x) {
            text += "    x" + std::to_string(x) + " is Real: " + std::to_string(x) + "\n";
            expected.push_back("M" + std::to_string(m) + ".x" + std::to_string(x));
        }
    }
    // Lands in the body of the last model, M19, where x13 already has a value. It adds a
    // diagnostic but no path, which is why expected is left alone.
    text += "    x13: 0\n";
    auto run = analyze(text);
    std::vector<NodePtr> roots;
    // Makes every model of the document a root, so that the map of roots grows large as well as
    // the maps of children.
    for (const auto& member : run.documents.front()->getMembers())
        roots.push_back(member);
    auto reporter = std::make_shared<ErrorReporter>();
    auto tree = SymbolTree::fromRootNodes(roots, reporter);
    EXPECT_EQ(pathTexts(tree->lookupMaximalValuedPaths()), expected);
    const std::string lastLine = std::to_string(kModels * (kMembers + 1) + 1);
    EXPECT_EQ(diagnosticTexts(*reporter), (std::vector<std::string>{"20007 " + lastLine + ":5"}));

    auto model = modelNamed(run, "M7");
    // Index 23 is x23, as the members are numbered from 0 in the order they were written.
    auto member = model->getMembers()[23]->asVarAssignment();
    auto node = tree->followPath(TopologicalPath::fromAppend(TopologicalPath::fromNode(model), member));
    ASSERT_TRUE(node);
    EXPECT_EQ(node->getDeclaration(), member);
    // The path is built anew, so the lookup must go by the steps it holds and not by the identity
    // of the path object.
    EXPECT_EQ(node, tree->followPath(TopologicalPath::fromAppend(TopologicalPath::fromNode(model), member)));
}

}  // namespace
}  // namespace Korvo::Testing
