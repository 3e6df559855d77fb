#include <gtest/gtest.h>

#include <cmath>

#include "EvalFixture.h"

using Korvo::Core::Any;
using Korvo::Core::EvaluatorContext;
using Korvo::Testing::evaluate;

namespace {

struct ArithmeticCase {
    const char* type;        // declared type of the member
    const char* expression;  // starts at column 15 of line 2
    const char* json;        // the member's JSON text, or "" when it stays unset
    std::vector<std::string> errors;
};

class Arithmetic : public testing::TestWithParam<ArithmeticCase> {};

TEST_P(Arithmetic, GivesTheValueOrTheError) {
    const auto& c = GetParam();
    // Padding keeps the expression at column 15 whatever the type's length.
    std::string declaration = std::string("v is ") + c.type + ":";
    declaration.resize(10, ' ');
    auto run = evaluate(std::string("M:\n    ") + declaration + c.expression + "\n",
                        std::make_shared<EvaluatorContext>());
    ASSERT_TRUE(run.root);
    EXPECT_EQ(run.analysisErrorCount, 0u) << testing::PrintToString(run.errors());
    EXPECT_EQ(run.evaluationErrors(), c.errors);
    const std::string expected = *c.json ? std::string("{\"v\":") + c.json + "}" : "{}";
    EXPECT_EQ(run.root->toJson(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Arithmetic,
    testing::Values(
        ArithmeticCase{"Int", "2 + 3", "5", {}},
        ArithmeticCase{"Real", "2 + 0.5", "2.5", {}},
        ArithmeticCase{"Real", "2.5 - 3", "-0.5", {}},
        ArithmeticCase{"Int", "2 * 3 - 10", "-4", {}},
        ArithmeticCase{"Real", "1.5 * 4", "6", {}},
        ArithmeticCase{"Real", "7 / 2", "3.5", {}},
        ArithmeticCase{"Real", "6 / 3", "2", {}},
        ArithmeticCase{"Real", "0.5 / 4", "0.125", {}},
        ArithmeticCase{"Int", "9223372036854775807", "9223372036854775807", {}},
        ArithmeticCase{"Int", "9223372036854775807 + 1", "-9223372036854775808", {}},
        ArithmeticCase{"Int", "0 - 9223372036854775807 - 2", "9223372036854775807", {}},
        ArithmeticCase{"Int", "3037000500 * 3037000500", "-9223372036709301616", {}},
        ArithmeticCase{"Int", "-4", "-4", {}},
        ArithmeticCase{"Real", "-0.0", "-0", {}},
        ArithmeticCase{"Real", "-(2.5)", "-2.5", {}},
        ArithmeticCase{"Int", "9223372036854775808", "", {"30007@2:15"}},
        ArithmeticCase{"Real", "1e999", "", {"30007@2:15"}},
        ArithmeticCase{"Real", "1 / 0", "", {"30001@2:19"}},
        ArithmeticCase{"Real", "1.0 / 0.0", "", {"30001@2:21"}},
        ArithmeticCase{"Real", "1 / -0.0", "", {"30001@2:19"}},
        ArithmeticCase{"Real", "1 / (2 - 2)", "", {"30001@2:19"}}));

TEST(Arithmetic, IntDivisionGivesARealAndNegatedZeroKeepsItsSign) {
    auto run = evaluate("M:\n    q is Real: 6 / 3\n    z is Real: -0.0\n    n is Int: -9223372036854775807 - 1\n"
                        "    m is Int: -n\n",
                        std::make_shared<EvaluatorContext>());
    ASSERT_TRUE(run.root);
    EXPECT_TRUE(run.errors().empty()) << testing::PrintToString(run.errors());
    EXPECT_TRUE(run.root->getDynamic("q").isReal());
    EXPECT_EQ(run.root->getNumber("q"), 2.0);
    EXPECT_TRUE(std::signbit(run.root->getNumber("z")));
    // The smallest Int negates to itself.
    EXPECT_EQ(run.root->get<long>("m"), std::numeric_limits<long>::min());
}

TEST(Arithmetic, FailedValueLeavesTheMemberUnsetAndLaterPathsRun) {
    auto run = evaluate("M:\n    a is Real: 1 / 0\n    b is Real: 2.0\n", std::make_shared<EvaluatorContext>());
    ASSERT_TRUE(run.root);
    EXPECT_EQ(run.evaluationErrors(), std::vector<std::string>{"30001@2:20"});
    EXPECT_TRUE(run.root->getDynamic("a").isUndefined());
    EXPECT_EQ(run.root->getNumber("b"), 2.0);
}

}  // namespace
