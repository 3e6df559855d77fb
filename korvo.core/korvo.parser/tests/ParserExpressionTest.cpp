// Expression grammar: precedence, associativity, postfix chains, arrays,
// line continuation inside brackets, and first/last tokens.

#include "TreeDump.h"

#include <gtest/gtest.h>

namespace Korvo {
namespace {

using Testing::diagnostics;
using Testing::dump;
using Testing::parse;
using Testing::tokenPos;

// The value of the one member of model A.
ExprPtr valueOf(const Testing::Parsed& p) {
    // Precondition: the document's first member is a model and that model's first member is an
    // assignment. The result of neither cast is tested here, so a text of another shape needs its
    // own walk.
    auto model = p.doc->getMembers().at(0)->asModelDeclaration();
    return model->getMembers().at(0)->asVarAssignment()->getValue();
}

// One row of the table below. The name becomes the suffix of the generated test's name, so
// googletest needs it unique and free of spaces and punctuation.
struct ExpressionCase {
    std::string name;
    std::string value;  // written after "x: " in a model body
    // Expected dump: the operator comes first and its operands follow in order, so grouping is
    // explicit; arrays keep their brackets and lose their commas.
    std::string tree;
};

class ExpressionShapes : public ::testing::TestWithParam<ExpressionCase> {};

TEST_P(ExpressionShapes, ParseToTree) {
    const auto& c = GetParam();
    auto p = parse("A:\n  x: " + c.value + "\n");
    // Asserted, so that a text with a syntax error stops here and valueOf never walks the tree it
    // left.
    ASSERT_EQ(diagnostics(p.reporter), "");
    EXPECT_EQ(dump(valueOf(p)), c.tree);
}

// The associativity rows use operands that would tell on a wrong grouping: (8 - 2) - 1 is 5 where
// 8 - (2 - 1) is 7. Rows with a line feed cover continuation, which holds only while a bracket, a
// parenthesis or a triple-quoted string is open.
INSTANTIATE_TEST_SUITE_P(
    Table, ExpressionShapes,
    ::testing::Values(
        ExpressionCase{"ProductBindsTighter", "1 + 2 * 3", "(+ 1 (* 2 3))"},
        ExpressionCase{"MinusIsLeftAssociative", "8 - 2 - 1", "(- (- 8 2) 1)"},
        ExpressionCase{"DivisionIsLeftAssociative", "8 / 2 / 2", "(/ (/ 8 2) 2)"},
        ExpressionCase{"ParenthesesGroup", "(1 + 2) * 3", "(* (+ 1 2) 3)"},
        ExpressionCase{"UnaryBindsTighterThanProduct", "-a * b", "(* (neg a) b)"},
        ExpressionCase{"UnaryNests", "- -a", "(neg (neg a))"},
        ExpressionCase{"PostfixBindsTighterThanUnary", "-a.b", "(neg (. a b))"},
        ExpressionCase{"PostfixChain", "a.b(1)[2]", "(index (call (. a b) 1) 2)"},
        ExpressionCase{"MemberOfParenthesised", "(1 + 2).x", "(. (+ 1 2) x)"},
        ExpressionCase{"EmptyArray", "[]", "[]"},
        ExpressionCase{"NestedArrays", "[[1, 2], [3]]", "[[1 2] [3]]"},
        ExpressionCase{"CallWithoutArguments", "f()", "(call f)"},
        ExpressionCase{"CallWithArguments", "Math.Vec3(1, -2, 3)", "(call (. Math Vec3) 1 (neg 2) 3)"},
        ExpressionCase{"Literals", "[true, false, \"s\", \"\"\"m\"\"\", 2.5e-3, `a b`]", "[true false \"s\" \"\"\"m\"\"\" 2.5e-3 a b]"},
        ExpressionCase{"ArrayOverThreeLinesCommasAtEnd", "[1,\n    2,\n    3]", "[1 2 3]"},
        ExpressionCase{"ArrayOverThreeLinesCommasAtStart", "[1\n    , 2\n    , 3]", "[1 2 3]"},
        ExpressionCase{"CallBrokenAfterComma", "f(1,\n    2)", "(call f 1 2)"},
        ExpressionCase{"OperatorContinuesInsideParentheses", "(1\n    + 2)", "(+ 1 2)"},
        ExpressionCase{"IndexOverLinesInsideParentheses", "(a[\n    1])", "(index a 1)"},
        ExpressionCase{"TripleStringThenOperatorOnLastLine", "\"\"\"a\nb\nc\"\"\" + \"d\"", "(+ \"\"\"a\nb\nc\"\"\" \"d\")"}),
    [](const auto& info) { return info.param.name; });

TEST(ExpressionTokens, BinaryOperationSpansItsOperands) {
    auto p = parse("A:\n  x: a.b(1)[2]\n  y: (1 + 2).x\n");
    ASSERT_EQ(diagnostics(p.reporter), "");
    auto model = p.doc->getMembers().at(0)->asModelDeclaration();
    auto chain = model->getMembers().at(0)->asVarAssignment()->getValue();
    EXPECT_EQ(tokenPos(chain->getFirstToken()), "a@2:6");
    EXPECT_EQ(tokenPos(chain->getLastToken()), "]@2:14");
    auto member = model->getMembers().at(1)->asVarAssignment()->getValue()->asMemberAccess();
    ASSERT_TRUE(member);
    // Parentheses make no node of their own, as the dumps above show, yet they widen the span of
    // the sum: it starts at "(" and not at the 1 in column 7.
    EXPECT_EQ(tokenPos(member->getReceiver()->getFirstToken()), "(@3:6");
    EXPECT_EQ(tokenPos(member->getReceiver()->getLastToken()), ")@3:12");
    EXPECT_EQ(tokenPos(member->getLastToken()), "x@3:14");
}

TEST(ExpressionTokens, ArrayAndUnarySpanTheirTokens) {
    auto p = parse("A:\n  x: []\n  y: -a\n");
    auto model = p.doc->getMembers().at(0)->asModelDeclaration();
    auto array = model->getMembers().at(0)->asVarAssignment()->getValue();
    EXPECT_EQ(tokenPos(array->getFirstToken()), "[@2:6");
    EXPECT_EQ(tokenPos(array->getLastToken()), "]@2:7");
    auto unary = model->getMembers().at(1)->asVarAssignment()->getValue();
    // A unary node starts at its operator and ends where its operand ends.
    EXPECT_EQ(tokenPos(unary->getFirstToken()), "-@3:6");
    EXPECT_EQ(tokenPos(unary->getLastToken()), "a@3:7");
}

TEST(ExpressionLines, OperatorOnNextLineDoesNotContinue) {
    // Outside brackets a line feed ends the value. The "+ 2" is then read as a statement of its
    // own and reported at its first character, while x keeps the 1 already read.
    auto p = parse("A:\n  x: 1\n  + 2\n");
    EXPECT_EQ(diagnostics(p.reporter), "InvalidSyntax@3:3");
    EXPECT_EQ(dump(valueOf(p)), "1");
}

TEST(ExpressionLines, ValueOverLinesEndsAtClosingBracket) {
    // The 2 is indented by one space, less than the members of A. Inside the open bracket this
    // must not close the model's block, so y still has to arrive as its second member.
    auto p = parse("A:\n  x: [1,\n 2,\n     3]\n  y: 4\n");
    ASSERT_EQ(diagnostics(p.reporter), "");
    auto model = p.doc->getMembers().at(0)->asModelDeclaration();
    ASSERT_EQ(model->getMembers().size(), 2u);
    EXPECT_EQ(dump(model->getMembers().at(1)->asVarAssignment()->getValue()), "4");
}

TEST(ExpressionLines, AtStringResolvesAgainstSourceDirectory) {
    Testing::Parsed p;
    // The second argument is the path of the source. Its last part is dropped and the rest goes in
    // front: models/robots/ and parts/m.obj give models/robots/parts/m.obj.
    p.doc = Parser::parseDocument("A:\n  mesh: @\"parts/m.obj\"\n", "models/robots/arm.korvo", p.reporter);
    auto constant = valueOf(p)->asConstant();
    ASSERT_TRUE(constant);
    // Resolving also changes the kind of token: what was written with an @ is now an ordinary
    // string literal, its lexeme still in quotes but without the @.
    EXPECT_EQ(constant->getToken().type, TokenType::StringLiteral);
    EXPECT_EQ(constant->getToken().lexeme, "\"models/robots/parts/m.obj\"");
}

}  // namespace
}  // namespace Korvo
