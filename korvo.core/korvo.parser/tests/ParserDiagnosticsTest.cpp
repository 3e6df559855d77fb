// Text to diagnostics (code, line, column) for every syntax error the
// lexer and parser raise, and recovery: what is kept after each error.

#include "TreeDump.h"

#include <gtest/gtest.h>

namespace Korvo {
namespace {

using Testing::diagnostics;
using Testing::parse;
using Testing::print;

struct DiagnosticCase {
    std::string name;
    std::string text;
    std::string diagnostics;
    std::string printed;  // the document read despite the errors
};

class ParserDiagnostics : public ::testing::TestWithParam<DiagnosticCase> {};

TEST_P(ParserDiagnostics, ReportsAtPositionAndRecovers) {
    const auto& c = GetParam();
    auto p = parse(c.text);
    ASSERT_TRUE(p.doc);
    EXPECT_EQ(diagnostics(p.reporter), c.diagnostics);
    EXPECT_EQ(print(p.doc), c.printed);
    for (const auto& e : p.reporter) EXPECT_EQ(e->getSourceId(), "test.korvo");
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParserDiagnostics,
    ::testing::Values(
        // 10002
        DiagnosticCase{"BodyOfBlanksOnly", "A:\n  ", "10002@2:3", "A\n\n"},
        // 10003
        DiagnosticCase{"HeaderFollowedByColumnOne", "A:\nB\n", "10003@2:1", "B\n\n"},
        DiagnosticCase{"HeaderFollowedByNothing", "A:\n", "10003@2:1", ""},
        DiagnosticCase{"ValueOnHeaderLine", "A: 5\nB\n", "10003@1:4", "B\n\n"},
        // 10004, 10017, 10021 come from the lexer and leave parsing to go on
        DiagnosticCase{"StrayCharacter", "A:\n  x: 1 ; \n", "10004@2:9", "A:\n    x: 1\n\n"},
        DiagnosticCase{"UnterminatedString", "A:\n  x: \"ab\n  y: 2\n", "10017@2:9 10011@2:6", "A:\n    y: 2\n\n"},
        DiagnosticCase{"EmptyBackquotes", "A:\n  ``: 1\n", "10021@2:3", "A:\n    ``: 1\n\n"},
        // 10005
        DiagnosticCase{"DotWithoutName", "A:\n  a.: 1\n  b: 2\n", "10005@2:5", "A:\n    b: 2\n\n"},
        DiagnosticCase{"AsWithoutName", "import \"x\" as\nB\n", "10005@1:15", "B\n\n"},
        DiagnosticCase{"FnWithoutName", "A:\n  fn (x: Real)\n  b: 2\n", "10005@2:6", "A:\n    b: 2\n\n"},
        DiagnosticCase{"ParameterNotAName", "operator +(1: Real)\n", "10005@1:12", ""},
        // 10006
        DiagnosticCase{"IndentedTopLevel", "  A\n", "10006@1:3", "A\n\n"},
        DiagnosticCase{"SecondNameOnExtendsLine", "A is B C\n", "10006@1:8", "A is B\n\nC\n\n"},
        // 10007
        DiagnosticCase{"TopLevelFn", "fn x\nB\n", "10007@1:1", "B\n\n"},
        DiagnosticCase{"NameThenBecomes", "A becomes B\n", "10007@1:3", "A\n\n"},
        DiagnosticCase{"ConstThenNumber", "const 5\nB\n", "10007@1:7", "B\n\n"},
        DiagnosticCase{"ImportWithoutPath", "import x\nB\n", "10007@1:8", "B\n\n"},
        DiagnosticCase{"OperatorWithoutParenthesis", "operator + x\n", "10007@1:11", ""},
        DiagnosticCase{"OperatorClosedByOtherToken", "operator +(a: Real]\n", "10007@1:19", ""},
        DiagnosticCase{"BracketWithoutClose", "A:\n  x is Vec3[[]: 1\n", "10007@2:13", "A\n\n"},
        DiagnosticCase{"BodyLineStartsWithNumber", "A:\n  1\n    c: 3\n  x: 2\n", "10007@2:3", "A:\n    x: 2\n\n"},
        DiagnosticCase{"TokenAfterType", "A:\n  x is Real 5\n  y: 1\n", "10007@2:13", "A:\n    y: 1\n\n"},
        DiagnosticCase{"NestedBlockBadLine", "A:\n  x:\n    y: 1\n    5\n    z: 2\n  w: 3\n", "10007@4:5",
             "A:\n    x:\n        y: 1\n\n    w: 3\n\n"},
        DiagnosticCase{"IndexFollowedByOtherToken", "A:\n  x: a[1 2]\n  y: 1\n", "10007@2:10", "A:\n    y: 1\n\n"},
        DiagnosticCase{"MethodWithoutParenthesis", "A:\n  fn f x\n  y: 1\n", "10007@2:7", "A:\n    y: 1\n\n"},
        DiagnosticCase{"StaticThenName", "A:\n  static f\n  y: 1\n", "10007@2:10", "A:\n    y: 1\n\n"},
        // 10008
        DiagnosticCase{"StaticAlone", "A:\n  static\n  y: 1\n", "10008@2:9", "A:\n    y: 1\n\n"},
        DiagnosticCase{"ParametersWrapToNextLine", "operator +(a: Real,\n b: Real)\nB\n", "10008@1:20", "B\n\n"},
        DiagnosticCase{"MethodParametersWrap", "A:\n  fn f(a: Real\n    )\n  y: 1\n", "10008@2:15", "A:\n    y: 1\n\n"},
        DiagnosticCase{"ArrayVariableWithIndentedLine", "x is Real[]:\n  [1]\nB\n", "10008@1:2", "x is Real[]\nB\n\n"},
        DiagnosticCase{"TargetAloneOnLine", "A:\n  x.y\n  z: 1\n", "10008@2:6", "A:\n    z: 1\n\n"},
        // 10009
        DiagnosticCase{"OperatorArrowWithoutType", "operator +(a: Real) ->\nB\n", "10009@1:25", "B\n\n"},
        DiagnosticCase{"MethodArrowWithoutType", "A:\n  fn f() ->\n  y: 1\n", "10009@2:14", "A:\n    y: 1\n\n"},
        // 10010
        DiagnosticCase{"IsWithoutType", "A is\nB\n", "10010@1:6", "A\n\nB\n\n"},
        // 10011
        DiagnosticCase{"ColonWithoutValue", "A:\n  x is Real:\nB\n", "10011@2:14", "A:\n    x is Real\n\nB\n\n"},
        DiagnosticCase{"ColonWithoutValueOrType", "A:\n  x:\n  y: 1\n", "10011@2:6", "A:\n    y: 1\n\n"},
        DiagnosticCase{"ArrayVariableWithoutValue", "x is Real[]:\ny\n", "10011@1:14", "x is Real[]\ny\n\n"},
        // 10012
        DiagnosticCase{"NameAlone", "A:\n  x\n  y: 1\n", "10012@2:5", "A:\n    y: 1\n\n"},
        DiagnosticCase{"NameThenNumber", "A:\n  x   5\n  y: 1\n", "10012@2:7", "A:\n    y: 1\n\n"},
        // 10013
        DiagnosticCase{"IsWithoutMemberType", "A:\n  x is : 1\n  y: 1\n", "10013@2:8", "A:\n    y: 1\n\n"},
        DiagnosticCase{"ParameterWithoutType", "operator +(a: )\n", "10013@1:14", ""},
        // 10014
        DiagnosticCase{"AtSignLast", "A:\n  x: 1 @", "10014@2:9", "A:\n    x: 1\n\n"},
        DiagnosticCase{"NameAtEndOfInput", "A", "10014@1:2", "A\n\n"},
        DiagnosticCase{"OperatorAtEndOfInput", "operator +(a: Real", "10014@1:19", ""},
        DiagnosticCase{"ArrayVariableAtEndOfInput", "x is Real[]:\n  ", "10014@1:2", "x is Real[]\n"},
        DiagnosticCase{"TargetAloneAtEndOfInput", "A:\n  x.y\n  ", "10014@2:6", "A\n\n"},
        DiagnosticCase{"TargetAloneEndingTheText", "A:\n  x.y", "10014@2:6", "A\n\n"},
        // 10015
        DiagnosticCase{"AnnotationWithoutColon", "A:\n  .x 1\n  y: 1\n", "10015@2:5", "A:\n    y: 1\n\n"},
        DiagnosticCase{"ArrayExtendsWithoutColon", "A is Real[]\nB\n", "10015@1:12", "B\n\n"},
        DiagnosticCase{"ParameterWithoutColon", "operator +(a Real)\n", "10015@1:13", ""},
        // 10016
        DiagnosticCase{"SecondValueOnLine", "A:\n  x: 1 2\n  y: 1\n", "10016@2:8", "A:\n    y: 1\n\n"},
        DiagnosticCase{"SecondValueKeepsTypedMember", "A:\n  x is Real: 1 2\n", "10016@2:16", "A:\n    x is Real\n\n"},
        DiagnosticCase{"OperatorEndsLine", "A:\n  x: 1 +\n  y: 1\n", "10016@2:9", "A:\n    y: 1\n\n"},
        DiagnosticCase{"UnaryPlus", "A:\n  x: + 1\n", "10016@2:6", "A\n\n"},
        DiagnosticCase{"TrailingCommaInArray", "x is Real[]: [1, 2, ]\n", "10016@1:21", "x is Real[]\n"},
        // A dot after a value continues it as a member access, so the
        // second annotation fails at its colon.
        DiagnosticCase{"TwoAnnotationsOnOneLine", "import \"a\":\n.x: 1 .y: 2\nB\n", "10016@2:9", "B\n\n"},
        DiagnosticCase{"AnnotationColonEndsLine", "A:\n  .x:\n  y: 1\n", "10016@2:6", "A:\n    y: 1\n\n"},
        DiagnosticCase{"MalformedExponent", "A:\n  x: 1e+5\n", "10016@2:8", "A:\n    x: 1\n\n"},
        DiagnosticCase{"CallBrokenBeforeComma", "A:\n  x: f(1\n  , 2)\n", "10016@2:9 10007@3:3", "A\n\n"},
        DiagnosticCase{"DotWithoutMember", "A:\n  x: a.\n", "10016@2:8", "A\n\n"},
        DiagnosticCase{"IndexBrokenAtLineEnd", "A:\n  x: a[\n  1]\n", "10016@2:8 10007@3:3", "A\n\n"},
        DiagnosticCase{"ParenthesisNotClosed", "A:\n  x: (1\n", "10016@2:8", "A\n\n"},
        // 10018
        DiagnosticCase{"OperatorSymbolUnknown", "operator %(a: Real)\n", "10004@1:11 10018@1:10", ""},
        // 10019
        DiagnosticCase{"AnnotationName", "A:\n  .x: y\n  z: 1\n", "10019@2:7", "A:\n    z: 1\n\n"},
        DiagnosticCase{"AnnotationDoubleMinus", "A:\n  .x: --2\n  z: 1\n", "10019@2:7", "A:\n    z: 1\n\n"},
        DiagnosticCase{"AnnotationSum", "A:\n  .x: 1 + 2\n  z: 1\n", "10019@2:7", "A:\n    z: 1\n\n"},
        // 10020
        DiagnosticCase{"ConstAlone", "const\nB\n", "10020@1:1", "B\n\n"},
        DiagnosticCase{"ConstVariable", "const x is Real: 1\nB\n", "10020@1:1", "B\n\n"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace Korvo
