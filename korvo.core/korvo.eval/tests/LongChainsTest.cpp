// A chain of binary operators does not nest: ten thousand terms are analysed,
// sorted, evaluated and printed without nesting a call per term.

#include <gtest/gtest.h>

#include "EvalFixture.h"
#include "korvo.nodes/Document.h"
#include "korvo.parser/NodeToStringVisitor.h"

using Korvo::Core::EvaluatorContext;
using Korvo::Testing::evaluate;

namespace {

// The expected sums, error columns and JSON in the table are worked out from this count, so
// changing it means recomputing them.
constexpr int kTerms = 10000;

// Appends link kTerms - 1 times, because first is already one term: chain("1", " + 1") holds 10000
// ones and 9999 plus signs.
std::string chain(const std::string& first, const std::string& link) {
    std::string text = first;
    for (int i = 1; i < kTerms; ++i) text += link;
    return text;
}

struct ChainCase {
    const char* name;
    std::string declaration;  // the member line after "    "
    std::string json;         // the root's JSON text
    std::vector<std::string> errors;
};

class LongChains : public testing::TestWithParam<ChainCase> {};

// A failing last term must still leave a root with member a, so the error cases share these checks
// with the others.
TEST_P(LongChains, AreAnalysedEvaluatedAndPrinted) {
    const auto& c = GetParam();
    const std::string text = "M:\n    a is Int: 2\n    " + c.declaration + "\n";
    auto run = evaluate(text, std::make_shared<EvaluatorContext>());
    ASSERT_TRUE(run.root);
    EXPECT_EQ(run.errors(), c.errors);
    EXPECT_EQ(run.root->toJson(), c.json);

    Korvo::NodeToStringVisitor printer;
    run.documents.front()->accept(printer);
    // The printer ends its output with one more newline than the source has.
    EXPECT_EQ(printer.getText(), text + "\n");
}

// MixedLevels adds 2 * 3 - 1 = 5 for 9999 links, giving 49995. Members that v reads come before it
// in the JSON. The type mismatch is placed at the start of the whole expression, column 15, and
// the division by zero at its divisor: 15 + 39997 + 4 = 40016.
INSTANTIATE_TEST_SUITE_P(
    Table, LongChains,
    testing::Values(ChainCase{"IntSum", "v is Int: " + chain("1", " + 1"), "{\"v\":10000,\"a\":2}", {}},
                    ChainCase{"MemberSum", "v is Int: " + chain("a", " + a"), "{\"a\":2,\"v\":20000}", {}},
                    ChainCase{"RealProductAndQuotient", "v is Real: " + chain("1.5", " * 2 / 2"),
                              "{\"v\":1.5,\"a\":2}", {}},
                    ChainCase{"MixedLevels", "v is Int: " + chain("0", " + a * 3 - 1"), "{\"a\":2,\"v\":49995}", {}},
                    ChainCase{"TypeMismatchAtTheEnd", "v is Int: " + chain("1", " + 1") + " + \"s\"",
                              "{\"a\":2}", {"20005@3:15"}},
                    ChainCase{"DivisionByZeroAtTheEnd", "v is Real: " + chain("1", " + 1") + " / 0", "{\"a\":2}",
                              {"30001@3:40016"}}),
    [](const testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.name); });

}  // namespace
