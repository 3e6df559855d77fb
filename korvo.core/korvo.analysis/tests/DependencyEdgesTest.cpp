// The ordering constraints found between valued paths: what a value reads
// (value edges) and what lies below an assigned path (containment edges).

#include <gtest/gtest.h>

#include "AnalysisFixture.h"
#include "ContainmentModel.h"
#include "korvo.analysis/SymbolTree.h"
#include "korvo.analysis/TopologicalPath.h"
#include "korvo.analysis/TopologicalSort.h"

namespace Korvo::Testing {
namespace {

// One row of the table. `text` is analyzed for the model M, and `edges` must match in content,
// number and order, because the two vectors are compared element by element. An empty list
// therefore states that no edge was found.
struct EdgeCase {
    const char* name;
    const char* text;
    std::vector<std::string> edges;  // "from -> to": `to` is ordered after `from`
};

// The graph knows its nodes by their index in `valued`, so the vector handed to findDependencies
// must also be the one indexed in the loop, unchanged in between. The outer loop fixes the order
// of the result: edges come grouped by the path that is read or that contains, in the order of the
// valued paths. For `b is Real: a + 1` the index of M.a yields "M.a -> M.b".
std::vector<std::string> edgeTexts(const std::shared_ptr<SymbolTree>& tree) {
    std::vector<std::string> texts;
    const auto valued = tree->lookupMaximalValuedPaths();
    const DependencyGraph graph = TopologicalSort::findDependencies(tree, valued);
    for (std::size_t i = 0; i < valued.size(); ++i)
        for (const auto& dependent : graph.edgesFrom(i))
            texts.push_back(valued[i]->toString() + " -> " + dependent->toString());
    return texts;
}

class DependencyEdges : public ::testing::TestWithParam<EdgeCase> {};

// The edges are computed afresh from the symbol tree after the sort has run on it. The contents of
// the reporter are not compared, so the SelfReference row is judged by its edge M.x -> M.x alone.
TEST_P(DependencyEdges, LinkPathsToWhatTheyRead) {
    const auto& c = GetParam();
    auto run = analyze(c.text, "M");
    // Stops the case before a null context or symbol tree is used below; the context has to be
    // tested first.
    ASSERT_TRUE(run.context && run.context->getSymbolTree());
    TopologicalSort::sortForModelDeclaration(run.model, run.context->getSymbolTree(), run.reporter);
    EXPECT_EQ(edgeTexts(run.context->getSymbolTree()), c.edges);
}

// In ContainedPathAfterContainer, `p.x: 2` is written before `p is P: q`, yet M.p comes first,
// since giving p a whole object would otherwise replace the assigned x. There q has no value of
// its own, so reading it means reading M.q.x. The two call rows differ in the receiver: a.f(k)
// depends on M.a.T.w and M.k, while T.g(k) depends on M.k alone. For a.b.len the last name is no
// symbol, so the edge starts at M.a.b.
INSTANTIATE_TEST_SUITE_P(
    Edges, DependencyEdges,
    ::testing::Values(
        EdgeCase{"ValueReadsAnotherMember",
                 "M:\n"
                 "    a is Real: 1\n"
                 "    b is Real: a + 1\n",
                 {"M.a -> M.b"}},
        EdgeCase{"NumberReadsNothing",
                 "M:\n"
                 "    a is Real: 1\n"
                 "    b is Real: 2\n",
                 {}},
        EdgeCase{"ReadingTwiceGivesOneEdge",
                 "M:\n"
                 "    a is Real: 1\n"
                 "    b is Real: a * a - a\n",
                 {"M.a -> M.b"}},
        EdgeCase{"SelfReference",
                 "M:\n"
                 "    x is Real: x + 1\n",
                 {"M.x -> M.x"}},
        EdgeCase{"ContainedPathAfterContainer",
                 "P:\n"
                 "    x is Real\n"
                 "M:\n"
                 "    p.x: 2\n"
                 "    p is P: q\n"
                 "    q is P:\n"
                 "        x: 1\n",
                 {"M.p -> M.p.x", "M.q.x -> M.p"}},
        EdgeCase{"WholeObjectIsReadThroughEveryValuedPathInIt",
                 kObjectAndMemberReads,
                 {"M.b.c.z -> M.r", "M.b.c.z -> M.q", "M.b.c.z -> M.s", "M.b.B.x -> M.w", "M.b.B.x -> M.r",
                  "M.b.B.x -> M.s"}},
        EdgeCase{"EveryPathBelowAnAssignedPathComesAfterIt",
                 kNestedContainment,
                 {"M.p -> M.p.c", "M.p -> M.p.c.z", "M.p -> M.p.x", "M.p.c -> M.p.c.z", "M.k.x -> M.p",
                  "M.k.c.z -> M.p", "M.m.z -> M.p.c"}},
        EdgeCase{"ChainThroughNonSymbolFallsBackToReceiver",
                 "T:\n"
                 "    b is Real\n"
                 "M:\n"
                 "    a is T:\n"
                 "        b: 1\n"
                 "    x is Real: a.b.len\n",
                 {"M.a.b -> M.x"}},
        EdgeCase{"InstanceCallReadsReceiverAndArguments",
                 "T:\n"
                 "    w is Real: 2\n"
                 "    fn f(v: Real) -> Real\n"
                 "M:\n"
                 "    a is T\n"
                 "    k is Real: 1\n"
                 "    y is Real: a.f(k)\n",
                 {"M.a.T.w -> M.y", "M.k -> M.y"}},
        EdgeCase{"StaticCallReadsArgumentsOnly",
                 "T:\n"
                 "    w is Real: 2\n"
                 "    static fn g(v: Real) -> Real\n"
                 "M:\n"
                 "    a is T\n"
                 "    k is Real: 1\n"
                 "    z is Real: T.g(k)\n",
                 {"M.k -> M.z"}},
        EdgeCase{"ConstModelMemberIsReadThroughItsRoot",
                 "const C:\n"
                 "    v is Real: 1\n"
                 "M:\n"
                 "    x is Real: C.v\n",
                 {"C.v -> M.x"}},
        EdgeCase{"TopLevelVariableIsRead",
                 "g is Real: 5\n"
                 "M:\n"
                 "    x is Real: g * 2\n",
                 {"g -> M.x"}},
        EdgeCase{"ThisReadsTheOwningObject",
                 "T:\n"
                 "    u is Real: 1\n"
                 "    v is Real: this.u * 2\n"
                 "M:\n"
                 "    t is T\n",
                 {"M.t.T.u -> M.t.T.v"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Korvo::Testing
