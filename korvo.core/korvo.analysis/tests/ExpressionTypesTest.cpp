// Static types of expressions and the diagnostics of the typing pass:
// literals, names, member access, operators, indexing, calls and assigned values.

#include <gtest/gtest.h>

#include "AnalysisFixture.h"
#include "korvo.analysis/BindExpressionTypesVisitor.h"
#include "korvo.nodes/Document.h"
#include "korvo.error/ErrorCodes.h"
#include "korvo.nodes/BinaryOp.h"
#include "korvo.nodes/Call.h"
#include "korvo.nodes/Expression.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.nodes/OperatorOverload.h"
#include "korvo.nodes/Type.h"
#include "korvo.nodes/Unary.h"
#include "korvo.nodes/VarAssignment.h"
#include "DiagnosticText.h"

namespace Korvo::Testing {
namespace {

// Compares the complete dotted target and returns the first match among the direct members;
// members inside blocks are not searched. Methods such as f and s of the prelude are skipped
// because they are no assignments. The result is null when nothing matches, so a caller that
// dereferences it at once relies on the member being in its text.
VarAssignPtr memberOfModel(const ModelDeclaration& model, const std::string& target) {
    for (const auto& member : model.getMembers())
        if (auto assignment = member->asVarAssignment())
            if (assignment->targetSegmentsAsString() == target)
                return assignment;
    return nullptr;
}

// A missing expression and an expression without a type both give the empty string. A test that
// expects "" must therefore make sure by other means that the expression exists.
std::string typeText(const ExprPtr& expression) {
    auto type = expression ? expression->getType() : nullptr;
    return type ? type->toString() : "";
}

// One expression typed as the value of `x is <declared>: <expression>` on
// line 7 of a model whose other members the expression may name.
struct TypingCase {
    const char* name;
    // Its length shifts the column of the expression, which is why the diagnostics of a row count
    // from the start of the expression and not of the line.
    const char* declared;
    const char* expression;
    const char* type;  // display name of the bound type, empty for none
    std::vector<std::string> diagnostics;  // "code @column-in-expression [parameter]"
    // Independent of `type`: `1 + nope` has no type but stays valid, while `f(1, 2, 3)` has the
    // type Real and is invalid. Rows that leave it out expect a valid value.
    bool valueValid = true;
};

const char* kPrelude =
    "M:\n"
    "    r is Real: 1.5\n"
    "    i is Int: 2\n"
    "    arr is Real[]: [1.0, 2.0]\n"
    "    fn f(a: Real, b: Real) -> Real\n"
    "    static fn s() -> Real\n";

// Turns "code @col rest" into the absolute "code 7:col rest" of the probe line.
std::string onProbeLine(const std::string& relative, std::size_t offset) {
    // The text must contain an '@' followed by a number. With the declared type Real the offset is
    // 15, the length of "    x is Real: ", so "20002 @5 nope" becomes "20002 7:20 nope".
    const auto at = relative.find('@');
    // The search starts at the '@' because a blank also stands before it, after the code. Without
    // a parameter there is no further blank and `end` is npos; the length passed to substr is then
    // too large and is cut to the rest of the string.
    const auto end = relative.find(' ', at);
    const auto column = std::stoul(relative.substr(at + 1, end - at - 1)) + offset;
    return relative.substr(0, at) + "7:" + std::to_string(column) +
           (end == std::string::npos ? "" : relative.substr(end));
}

class ExpressionTyping : public ::testing::TestWithParam<TypingCase> {};

// Checks the diagnostics, the bound type and the validity of the value separately, since a failed
// check may change one and leave the others. The diagnostics are compared as a complete list, so a
// follow-up error in the prelude or the probe line fails the case too.
TEST_P(ExpressionTyping, BindsTypeAndReports) {
    const auto& c = GetParam();
    const std::string line = std::string("    x is ") + c.declared + ": ";
    auto run = analyze(std::string(kPrelude) + line + c.expression + "\n", "M");
    ASSERT_TRUE(run.model);
    auto x = memberOfModel(*run.model, "x");
    // The checks below dereference both the member and its value, so the case ends here if either
    // is absent.
    ASSERT_TRUE(x && x->getValue());

    std::vector<std::string> expected;
    // The length of the text before the expression serves as offset, because columns count from 1:
    // "@1" is the first character of the expression.
    for (const auto& diagnostic : c.diagnostics)
        expected.push_back(onProbeLine(diagnostic, line.size()));
    EXPECT_EQ(diagnosticTexts(*run.reporter), expected);
    EXPECT_EQ(typeText(x->getValue()), c.type);
    EXPECT_EQ(x->getValue()->isValid(), c.valueValid);
    EXPECT_TRUE(x->isValid()) << "an assignment with a declared type stays valid";
}

// The declared type does not flow into the literal. `[1, 2]` keeps the display name of an array of
// unknown type even though the member is declared Real[], and it is still accepted as its value.
INSTANTIATE_TEST_SUITE_P(
    Literals, ExpressionTyping,
    ::testing::Values(TypingCase{"DecimalIsReal", "Real", "1.5", "Real", {}},
                      TypingCase{"LowerExponentIsReal", "Real", "1e3", "Real", {}},
                      TypingCase{"UpperExponentIsReal", "Real", "1E3", "Real", {}},
                      TypingCase{"WholeNumberIsInt", "Int", "42", "Int", {}},
                      TypingCase{"StringLiteral", "String", "\"s\"", "String", {}},
                      TypingCase{"TripleQuotedString", "String", "\"\"\"t\"\"\"", "String", {}},
                      TypingCase{"True", "Bool", "true", "Bool", {}},
                      TypingCase{"False", "Bool", "false", "Bool", {}},
                      TypingCase{"EmptyArray", "Real[]", "[]", "<anonymous array - no type known>", {}},
                      TypingCase{"ArrayLiteral", "Real[]", "[1, 2]", "<anonymous array - no type known>", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Division gives Real even for two Int operands, whereas sum, difference and negation of Int stay
// Int. A rejected operator is reported at the start of the whole expression, leaves it untyped and
// makes it invalid. In `1 + nope` the error belongs to the operand at column 5; the sum adds no
// report of its own and stays valid, though it has no type.
INSTANTIATE_TEST_SUITE_P(
    Operators, ExpressionTyping,
    ::testing::Values(TypingCase{"IntPlusIntIsInt", "Int", "1 + 2", "Int", {}},
                      TypingCase{"IntPlusRealIsReal", "Real", "1 + 2.5", "Real", {}},
                      TypingCase{"RealTimesIntIsReal", "Real", "2.5 * 3", "Real", {}},
                      TypingCase{"DivisionIsReal", "Real", "1 / 2", "Real", {}},
                      TypingCase{"IntMinusIntIsInt", "Int", "1 - 1", "Int", {}},
                      TypingCase{"NegatedIntIsInt", "Int", "-1", "Int", {}},
                      TypingCase{"NegatedRealIsReal", "Real", "-2.5", "Real", {}},
                      TypingCase{"MemberNamesCombine", "Real", "r + i", "Real", {}},
                      TypingCase{"StringSumIsRejected", "String", "\"a\" + \"b\"", "", {"20005 @1"}, false},
                      TypingCase{"BoolProductIsRejected", "Bool", "true * false", "", {"20005 @1"}, false},
                      TypingCase{"StringQuotientIsRejected", "Real", "\"a\" / \"b\"", "", {"20005 @1"}, false},
                      TypingCase{"BoolQuotientIsRejected", "Real", "1 / true", "", {"20005 @1"}, false},
                      TypingCase{"BoolPlusIntIsRejected", "Int", "true + 1", "", {"20005 @1"}, false},
                      TypingCase{"NegatedBoolIsRejected", "Bool", "-true", "", {"20005 @1"}, false},
                      TypingCase{"FailedOperandIsReportedOnce", "Real", "1 + nope", "", {"20002 @5 nope"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// How much survives an error depends on the check. `arr[1.5]` is reported at the index but keeps
// the element type Real, `r[0]` is reported and gets no type, and both nodes stay valid. `2.5` for
// an Int member keeps its own type Real but becomes invalid. In `nope.b` the unknown receiver is
// the one thing reported; the access to b adds nothing.
INSTANTIATE_TEST_SUITE_P(
    NamesAndMembers, ExpressionTyping,
    ::testing::Values(TypingCase{"MemberNameTakesItsType", "Real", "r", "Real", {}},
                      TypingCase{"UnknownName", "Real", "nope", "", {"20002 @1 nope"}, false},
                      TypingCase{"MemberThroughThis", "Real", "this.r", "Real", {}},
                      TypingCase{"MemberOfPrimitive", "Real", "r.b", "", {"20004 @3"}, false},
                      TypingCase{"MemberOfUnknownIsReportedOnce", "Real", "nope.b", "", {"20002 @1 nope"}, false},
                      TypingCase{"IndexingGivesElementType", "Real", "arr[1]", "Real", {}},
                      TypingCase{"NonIntIndexIsReportedAndKeepsType", "Real", "arr[1.5]", "Real", {"20005 @5"}},
                      TypingCase{"IndexingANumber", "Real", "r[0]", "", {"20005 @1"}},
                      TypingCase{"IndexingAnArrayLiteral", "Real", "[1, 2][0]", "", {"20005 @1"}},
                      TypingCase{"ValueNotAssignable", "Int", "2.5", "Real", {"20005 @1"}, false},
                      TypingCase{"StringForReal", "Real", "\"s\"", "String", {"20005 @1"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Calls; f takes two Real parameters and s is static. A missing argument is
// reported at the column of the closing parenthesis when written without blanks.
INSTANTIATE_TEST_SUITE_P(
    Calls, ExpressionTyping,
    ::testing::Values(TypingCase{"MethodOfEnclosingModel", "Real", "f(1, 2.5)", "Real", {}},
                      TypingCase{"StaticCallThroughModelName", "Real", "M.s()", "Real", {}},
                      TypingCase{"InstanceMethodThroughModelName", "Real", "M.f(1, 2)", "", {"20003 @3"}, false},
                      TypingCase{"SurplusArgument", "Real", "f(1, 2, 3)", "Real", {"20009 @9"}, false},
                      TypingCase{"SurplusArgumentWithBlanks", "Real", "f( 1 ,  2 ,   3 )", "Real", {"20009 @15"},
                                 false},
                      TypingCase{"MissingArgument", "Real", "f(1)", "Real", {"20009 @4"}, false},
                      TypingCase{"MissingArgumentAfterLongArgument", "Real", "f(r + 12.25)", "Real", {"20009 @12"},
                                 false},
                      TypingCase{"NoArgument", "Real", "f()", "Real", {"20009 @3"}, false},
                      TypingCase{"ArgumentOfWrongType", "Real", "f(1, \"s\")", "Real", {"20005 @6"}, false},
                      TypingCase{"UnknownMethod", "Real", "g(1)", "", {"20002 @1 g"}, false},
                      TypingCase{"NumberIsNotCallable", "Real", "1(2)", "", {"10016 @1"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// With a wrong number of arguments the call is still bound to f, but none of its arguments
// receives a type. An error inside an argument of such a call would thus not show up through its
// type.
TEST(CallTyping, WrongArgumentCountLeavesArgumentsUntyped) {
    auto run = analyze(std::string(kPrelude) + "    x is Real: f(1, 2, 3)\n", "M");
    ASSERT_TRUE(run.model);
    auto call = memberOfModel(*run.model, "x")->getValue()->asCall();
    ASSERT_TRUE(call);
    for (const auto& argument : call->getArguments())
        EXPECT_EQ(typeText(argument), "");
    // The method is bound in spite of the wrong count, which fits the SurplusArgument row, where
    // the call keeps the return type Real.
    EXPECT_TRUE(call->getMethod());
}

// One argument that does not fit does not end the typing of the rest. The first is marked invalid
// against the parameter type Real, and the second is typed after it.
TEST(CallTyping, ArgumentsAfterAWrongOneAreStillTyped) {
    auto run = analyze(std::string(kPrelude) + "    x is Real: f(\"s\", 2)\n", "M");
    ASSERT_TRUE(run.model);
    auto call = memberOfModel(*run.model, "x")->getValue()->asCall();
    ASSERT_TRUE(call);
    EXPECT_FALSE(call->getArguments()[0]->isValid());
    // The argument keeps its own type Int and does not take on the type Real of the parameter it
    // is passed to.
    EXPECT_EQ(typeText(call->getArguments()[1]), "Int");
}

// Outside a model `this` is reported like an unknown name, with the word itself as parameter.
// Column 12 follows the eleven characters of "g is Real: ".
TEST(NameTyping, ThisOutsideAModelIsUnknown) {
    auto run = analyze("g is Real: this\nM:\n    x is Real: 1\n");
    EXPECT_EQ(diagnosticTexts(*run.reporter), (std::vector<std::string>{"20002 1:12 this"}));
}

// The counterpart to the last check of ExpressionTyping: x has no declared type in M, and its type
// comes from B. Here the failed value makes the assignment itself invalid, not just its value.
TEST(AssignmentTyping, UntypedAssignmentWithFailedValueIsInvalid) {
    auto run = analyze(
        "B:\n"
        "    x is Real\n"
        "M is B:\n"
        "    x: \"s\"\n");
    ASSERT_TRUE(run.model);
    auto x = memberOfModel(*run.model, "x");
    ASSERT_TRUE(x);
    // Restricted to type mismatches, so diagnostics with other codes would not fail this test.
    EXPECT_EQ(diagnosticTexts(*run.reporter, {SemanticError::TypeMismatch}), (std::vector<std::string>{"20005 4:8"}));
    EXPECT_FALSE(x->isValid());
}

// A type, and a base model that extends its member `w` of that type with a
// nested declaration; the tests below derive models from it.
const char* kExtendingBase =
    "T:\n"
    "    a is Real: 1\n"
    "B:\n"
    "    w is T:\n"
    "        extra is Real: 2\n";

// A member that a base model extends with nested declarations cannot be given
// a new value in a derived model, whatever the value's type.
TEST(AssignmentTyping, ValueForExtendedMemberIsRejected) {
    auto run = analyze(std::string(kExtendingBase) +
        "M is B:\n"
        "    v is T\n"
        "    w: v\n");
    ASSERT_TRUE(run.model);
    EXPECT_EQ(diagnosticTexts(*run.reporter, {SemanticError::TypeMismatch}), (std::vector<std::string>{"20005 8:8"}));
    EXPECT_FALSE(memberOfModel(*run.model, "w")->isValid());
}

// Models one after another on bases that extend the member and one that
// does not: each model's value is judged by its own base.
TEST(AssignmentTyping, ValueForExtendedMemberIsRejectedUnderEachBaseThatExtendsIt) {
    auto run = analyze(std::string(kExtendingBase) +
        "C:\n"
        "    w is T\n"
        "N is C:\n"
        "    v is T\n"
        "    w: v\n"
        "M is B:\n"
        "    v is T\n"
        "    w: v\n"
        "O is C:\n"
        "    v is T\n"
        "    w: v\n");
    EXPECT_EQ(diagnosticTexts(*run.reporter, {SemanticError::TypeMismatch}),
              (std::vector<std::string>{"20005 13:8"}));
}

// Operator overloads are found by operand types in document order and bound
// under the key the evaluator's registry uses.
TEST(OperatorTyping, BindsOverloadsByKey) {
    // The operators live in a document of the namespace Math and are used from another without
    // one, so the lookup has to cross documents. The expected keys consist of the namespace, the
    // operator and the qualified operand types.
    auto run = analyze({{"math.korvo",
                         "V:\n"
                         "    x is Real\n"
                         "W is V:\n"
                         "    y is Real\n"
                         "operator + (a: V, b: V) -> V\n"
                         "operator + (a: W, b: W) -> W\n"
                         "operator * (a: Real, b: V) -> V\n"
                         "operator - (a: V) -> V\n",
                         {"Math"}},
                        {"m.korvo",
                         "M:\n"
                         "    p is Math.W:\n"
                         "        x: 1\n"
                         "        y: 2\n"
                         "    sum is Math.V: p + p\n"
                         "    scaled is Math.V: 2 * p\n"
                         "    negated is Math.V: -p\n"
                         "    product is Math.V: p * p\n"}},
                       "M");
    ASSERT_TRUE(run.model);
    struct Expect {
        const char* member;
        const char* key;
        const char* type;
    };
    // `p + p` has two operands of type Math.W and binds the overload for Math.V, because W extends
    // V and that overload comes first; the closer match for W is not preferred. In `2 * p` the Int
    // literal is accepted for the Real parameter, and the key names the parameter type Real, not
    // Int.
    for (const auto& e : {Expect{"sum", "Math::operator_+::Math.V::Math.V", "Math.V"},
                          Expect{"scaled", "Math::operator_*::Real::Math.V", "Math.V"}}) {
        auto op = memberOfModel(*run.model, e.member)->getValue()->asBinaryOp();
        ASSERT_TRUE(op && op->getOverloadedOperator()) << e.member;
        EXPECT_EQ(op->getOverloadedOperator()->toKey(), e.key) << e.member;
        EXPECT_EQ(typeText(op), e.type) << e.member;
    }
    // The key of the unary operator names a single operand type. As with the sum, p of type Math.W
    // is accepted where the overload takes Math.V.
    auto negated = memberOfModel(*run.model, "negated")->getValue()->asUnary();
    ASSERT_TRUE(negated && negated->getOverloadedOperator());
    EXPECT_EQ(negated->getOverloadedOperator()->toKey(), "Math::operator_-::Math.V");

    // The one overload of * wants a Real on the left, which p is not, so the product is rejected
    // at column 24, where its expression starts.
    auto product = memberOfModel(*run.model, "product")->getValue();
    EXPECT_FALSE(product->isValid());
    // The overlapping overloads of + are duplicates (20011); the first in
    // document order still answers the lookup.
    EXPECT_EQ(diagnosticTexts(*run.reporter),
              (std::vector<std::string>{"20011 5:10", "20011 6:10", "20005 8:24"}));
}

// An overload that fits both operands exists, since the Int 1 is acceptable as Real. Primitive
// operands are nevertheless typed by the built-in rules, and no overload is attached to the node.
TEST(OperatorTyping, PrimitiveOperandsBindNoOverload) {
    auto run = analyze(
        "operator + (a: Real, b: Real) -> Real\n"
        "M:\n"
        "    x is Real: 1 + 2.5\n");
    ASSERT_TRUE(run.model);
    auto op = memberOfModel(*run.model, "x")->getValue()->asBinaryOp();
    ASSERT_TRUE(op);
    EXPECT_FALSE(op->getOverloadedOperator());
    EXPECT_EQ(typeText(op), "Real");
}

}  // namespace
}  // namespace Korvo::Testing

namespace Korvo::Testing {
namespace {

// A base model is typed again for every model that extends it, before or
// after it in the document and through a chain: an indexing that does not
// fit leaves its node valid and is reported at every typing.
TEST(ModelTyping, BaseTypedAgainReportsAgainWhatStaysValid) {
    // B is typed in its own right, as the base of D1 and as the base that D2 reaches through D1,
    // which makes three reports of the same place. D1 stands before B in the text, so the base
    // must be typed on demand.
    auto run = analyze(
        "D1 is B:\n"
        "    d is Real: 1\n"
        "B:\n"
        "    r is Real: 1\n"
        "    y is Real: r[0]\n"
        "D2 is D1:\n"
        "    e is Real: d\n",
        "D2");
    ASSERT_TRUE(run.model);
    EXPECT_EQ(diagnosticTexts(*run.reporter), (std::vector<std::string>{"20005 5:16", "20005 5:16", "20005 5:16"}));
    // The name d is declared in D1, so e gets its type through the base.
    EXPECT_EQ(typeText(memberOfModel(*run.model, "e")->getValue()), "Real");
}

// Base cycles are normally cut before typing; the typing pass must still end
// on one, stopping at the repeated model without a report.
TEST(ModelTyping, BaseCycleStopsAtTheRepeatedModel) {
    // Analysis ends before the typing pass, so that the test can close the cycle by hand and then
    // run the typing visitor itself.
    AnalysisOptions options;
    options.model = "A";
    options.upTo = Stage::GlobalDuplicates;
    auto run = analyze({{"test.korvo",
                         "A:\n"
                         "    x is Real: 1\n"
                         "B:\n"
                         "    y is Real: x + 1\n"}},
                       options);
    auto a = run.documents[0]->findFirstMemberOfType("A", NodeType::ModelDeclaration)->asModelDeclaration();
    auto b = run.documents[0]->findFirstMemberOfType("B", NodeType::ModelDeclaration)->asModelDeclaration();
    // B has no base in the text, so the x in `x + 1` becomes reachable from B only through this
    // link to A.
    a->setExtends(b);
    b->setExtends(a);
    // Taken after the cycle is closed and before typing, so the comparison below covers just what
    // the typing pass reports.
    const auto before = run.reporter->getErrorCount();

    BindExpressionTypesVisitor types(run.context, run.reporter);
    types.bind(run.documents[0]);

    EXPECT_EQ(run.reporter->getErrorCount(), before);
    // Shows that B was typed in spite of the cycle: x is found in A as Real, and Real plus Int
    // gives Real.
    EXPECT_EQ(typeText(memberOfModel(*b, "y")->getValue()), "Real");
    a->setExtends(nullptr);  // let the trees go
    b->setExtends(nullptr);
}

}  // namespace
}  // namespace Korvo::Testing
