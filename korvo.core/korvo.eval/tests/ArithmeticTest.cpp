/*
 * Evaluates small arithmetic expressions and checks the value, the error code and the position the
 * error is reported at. The table cases each build one member line, send it through the fixture's
 * parsing, analysis and evaluation, and compare the root object's JSON text. Two further tests
 * read the stored values directly, for differences that JSON text hides. The last test bypasses
 * the fixture and hands the evaluator syntax trees with wrongly typed operands; its three
 * expressions share one evaluator and one reporter, so their records add up.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "EvalFixture.h"
#include "korvo.eval/ExpressionEvaluator.h"
#include "korvo.nodes/BinaryOp.h"
#include "korvo.nodes/Constant.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/PrimitiveType.h"
#include "korvo.nodes/Unary.h"

using Korvo::Core::Any;
using Korvo::Core::EvaluatorContext;
using Korvo::Testing::evaluate;

namespace {

struct ArithmeticCase {
    // Becomes the test's name through the lambda at the end of the table, so it must be unique and
    // hold only letters, digits or underscores, as GoogleTest requires.
    const char* name;
    const char* type;        // declared type of the member
    const char* expression;  // starts at column 15 of line 2
    const char* json;        // the member's JSON text, or "" when it stays unset
    // Evaluation errors as code@line:column in report order; empty when the value can be computed.
    std::vector<std::string> errors;
};

class Arithmetic : public testing::TestWithParam<ArithmeticCase> {};

TEST_P(Arithmetic, GivesTheValueOrTheError) {
    const auto& c = GetParam();
    // Padding keeps the expression at column 15 whatever the type's length.
    std::string declaration = std::string("v is ") + c.type + ":";
    // Four spaces of indent and these ten characters put the expression at column 15: "v is Real:"
    // is ten long already, "v is Int:" gets one space. A type name of more than four letters would
    // lose its colon here.
    declaration.resize(10, ' ');
    auto run = evaluate(std::string("M:\n    ") + declaration + c.expression + "\n",
                        std::make_shared<EvaluatorContext>());
    // A failed expression still gives a root object, so the error cases must pass this too.
    ASSERT_TRUE(run.root);
    // The analysis has to accept the text, so that an expected error comes from computing the
    // value.
    EXPECT_EQ(run.analysisErrorCount, 0u) << testing::PrintToString(run.errors());
    EXPECT_EQ(run.evaluationErrors(), c.errors);
    // The text 5 becomes {"v":5}; an empty text stands for an object without members, as a failed
    // value is not stored.
    const std::string expected = *c.json ? std::string("{\"v\":") + c.json + "}" : "{}";
    EXPECT_EQ(run.root->toJson(), expected);
}

// The columns tell which check fired: Int overflow is reported at the operator, a zero divisor at
// the divisor's first character, an oversized literal at the literal. In "1 / 0" the divisor is at
// 15 + 4 = 19. The two large products lie on either side of the limit 9223372036854775807:
// 3037000499 squared is 9223372030926249001, 3037000500 squared is 9223372037000250000. Whole
// Reals print without a fraction, so 1.5 * 4 expects 6.
INSTANTIATE_TEST_SUITE_P(
    Table, Arithmetic,
    testing::Values(
        ArithmeticCase{"IntSum", "Int", "2 + 3", "5", {}},
        ArithmeticCase{"MixedSumIsReal", "Real", "2 + 0.5", "2.5", {}},
        ArithmeticCase{"RealDifference", "Real", "2.5 - 3", "-0.5", {}},
        ArithmeticCase{"ProductBeforeDifference", "Int", "2 * 3 - 10", "-4", {}},
        ArithmeticCase{"RealProduct", "Real", "1.5 * 4", "6", {}},
        ArithmeticCase{"IntQuotientIsReal", "Real", "7 / 2", "3.5", {}},
        ArithmeticCase{"WholeQuotient", "Real", "6 / 3", "2", {}},
        ArithmeticCase{"RealQuotient", "Real", "0.5 / 4", "0.125", {}},
        ArithmeticCase{"LargestIntLiteral", "Int", "9223372036854775807", "9223372036854775807", {}},
        ArithmeticCase{"LargestIntSum", "Int", "9223372036854775806 + 1", "9223372036854775807", {}},
        ArithmeticCase{"SmallestIntDifference", "Int", "0 - 9223372036854775807 - 1", "-9223372036854775808", {}},
        ArithmeticCase{"LargestIntProduct", "Int", "3037000499 * 3037000499", "9223372030926249001", {}},
        // An Int result never wraps round: out of range is the literal's error,
        // at the operator.
        ArithmeticCase{"IntSumOutOfRange", "Int", "9223372036854775807 + 1", "", {"30007@2:35"}},
        ArithmeticCase{"IntDifferenceOutOfRange", "Int", "0 - 9223372036854775807 - 2", "", {"30007@2:39"}},
        ArithmeticCase{"IntProductOutOfRange", "Int", "3037000500 * 3037000500", "", {"30007@2:26"}},
        ArithmeticCase{"NegativeIntProductOutOfRange", "Int", "-4611686018427387905 * 2", "", {"30007@2:36"}},
        ArithmeticCase{"SmallestIntNegated", "Int", "-(0 - 9223372036854775807 - 1)", "", {"30007@2:15"}},
        ArithmeticCase{"NegatedInt", "Int", "-4", "-4", {}},
        ArithmeticCase{"NegatedZeroKeepsItsSign", "Real", "-0.0", "-0", {}},
        ArithmeticCase{"NegatedParenthesis", "Real", "-(2.5)", "-2.5", {}},
        ArithmeticCase{"IntLiteralTooLarge", "Int", "9223372036854775808", "", {"30007@2:15"}},
        ArithmeticCase{"RealLiteralTooLarge", "Real", "1e999", "", {"30010@2:15"}},
        ArithmeticCase{"RealLiteralTooSmallIsZero", "Real", "1e-999", "0", {}},
        ArithmeticCase{"DivisionByIntZero", "Real", "1 / 0", "", {"30001@2:19"}},
        ArithmeticCase{"DivisionByRealZero", "Real", "1.0 / 0.0", "", {"30001@2:21"}},
        ArithmeticCase{"DivisionByNegativeZero", "Real", "1 / -0.0", "", {"30001@2:19"}},
        ArithmeticCase{"DivisionByComputedZero", "Real", "1 / (2 - 2)", "", {"30001@2:19"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Arithmetic, IntDivisionGivesARealAndNegatedZeroKeepsItsSign) {
    auto run = evaluate("M:\n    q is Real: 6 / 3\n    z is Real: -0.0\n    n is Int: -9223372036854775807 - 1\n"
                        "    m is Int: -n\n",
                        std::make_shared<EvaluatorContext>());
    ASSERT_TRUE(run.root);
    // An Int 2 would give the same JSON text, so the kind of the value is checked here.
    EXPECT_TRUE(run.root->getDynamic("q").isReal());
    EXPECT_EQ(run.root->getNumber("q"), 2.0);
    // -0.0 compares equal to 0.0; only the sign bit tells them apart.
    EXPECT_TRUE(std::signbit(run.root->getNumber("z")));
    // The text reaches this value in two steps that stay in range, because 9223372036854775808 is
    // too large for an Int literal: negate the largest Int, then subtract 1.
    EXPECT_EQ(run.root->get<long>("n"), std::numeric_limits<long>::min());
    // The smallest Int has no negation among the Ints.
    EXPECT_EQ(run.evaluationErrors(), std::vector<std::string>{"30007@5:15"});
    EXPECT_TRUE(run.root->getDynamic("m").isUndefined());
}

TEST(Arithmetic, FailedValueLeavesTheMemberUnsetAndLaterPathsRun) {
    auto run = evaluate("M:\n    a is Real: 1 / 0\n    b is Real: 2.0\n", std::make_shared<EvaluatorContext>());
    ASSERT_TRUE(run.root);
    // Column 20 is the divisor: a space follows the colon here, so the expression starts at 16,
    // one column later than in the table.
    EXPECT_EQ(run.evaluationErrors(), std::vector<std::string>{"30001@2:20"});
    EXPECT_TRUE(run.root->getDynamic("a").isUndefined());
    EXPECT_EQ(run.root->getNumber("b"), 2.0);
}

}  // namespace

namespace {

// Trees built by hand: the analysis rejects such operands, but the evaluator
// must not let the number readers' exceptions escape.
TEST(Arithmetic, OperandThatIsNotANumberIsAMissingImplementationAtTheOperator) {
    using namespace Korvo;
    auto typed = [](TokenType type, const char* lexeme, size_t column, PrimitiveTypeType bound) {
        auto constant = Constant::create(Token(type, lexeme, 1, column));
        constant->setType(PrimitiveType::create(bound));
        return constant;
    };
    auto reporter = std::make_shared<ErrorReporter>();
    Core::ExpressionEvaluator evaluator(std::make_shared<EvaluatorContext>(), reporter);
    // Records take their source id from the current document, which is why hand.korvo appears in
    // the expected texts.
    evaluator.setCurrentDocument(Document::create("hand.korvo", {}));

    auto product = BinaryOp::create(typed(TokenType::True, "true", 1, PrimitiveTypeType::Real),
                                    typed(TokenType::Number, "2.0", 8, PrimitiveTypeType::Real),
                                    Token(TokenType::Star, "*", 1, 6));
    product->setType(PrimitiveType::create(PrimitiveTypeType::Real));
    EXPECT_TRUE(evaluator.evalDynamic(product).isUndefined());

    // A member bound as Int that holds a Real.
    auto self = std::make_shared<Core::Object>();
    self->setDynamic("r", Any(2.5));
    evaluator.setCurrentInstance(self);
    auto sum = BinaryOp::create(typed(TokenType::Number, "1", 1, PrimitiveTypeType::Int),
                                typed(TokenType::Identifier, "r", 5, PrimitiveTypeType::Int),
                                Token(TokenType::Plus, "+", 1, 3));
    EXPECT_TRUE(evaluator.evalDynamic(sum).isUndefined());

    auto negation = Unary::create(Token(TokenType::Minus, "-", 1, 1),
                                  typed(TokenType::StringLiteral, "\"s\"", 2, PrimitiveTypeType::Real));
    negation->setType(PrimitiveType::create(PrimitiveTypeType::Real));
    EXPECT_TRUE(evaluator.evalDynamic(negation).isUndefined());

    std::vector<std::string> codes;
    for (const auto& error : reporter->getErrors()) {
        codes.push_back(std::to_string(error->getErrorCode()) + "@" + std::to_string(error->getColumn()) + " " +
                        error->getSourceId());
    }
    // The records follow the order of the calls, not of the columns: 6 is the star in true * 2.0,
    // 3 the plus, 1 the minus. They also show that one failed expression does not keep the same
    // evaluator from going on to the next.
    EXPECT_EQ(codes, (std::vector<std::string>{"30006@6 hand.korvo", "30006@3 hand.korvo", "30006@1 hand.korvo"}));
}

}  // namespace
