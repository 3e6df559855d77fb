// Text to diagnostics (code by name, line, column) for every syntax error
// the lexer and parser raise, and recovery: what is kept after each error.

#include "TreeDump.h"

#include <gtest/gtest.h>

namespace Korvo {
namespace {

using Testing::diagnostics;
using Testing::parse;
using Testing::print;

// One broken text with both results that matter: the errors raised, and the document that is left.
// Checking the two together shows a recovery that drops too much as well as one that reports the
// same mistake twice.
struct DiagnosticCase {
    // Ends up in the test's name, so it has to be unique in the table and made of letters, digits
    // and underscores.
    std::string name;
    // Indentation and line ends are part of the case. Some texts leave out the last line feed on
    // purpose, because an error at the end of the input can differ from one at the end of a line.
    std::string text;
    // Entries stand in the order they were raised, which need not be the order in the text: in
    // UnterminatedString the lexer's error at 2:9 comes before the parser's at 2:6, as the parser
    // finds the value missing only after the lexer has passed over the string.
    std::string diagnostics;  // as Testing::diagnostics writes them
    // In the printer's layout, not that of `text`: members are indented by four spaces and a model
    // ends with a blank line. A model that lost its whole body prints as its bare name, without
    // the colon, and an empty string means that no top-level member was kept.
    std::string printed;  // the document read despite the errors
};

class ParserDiagnostics : public ::testing::TestWithParam<DiagnosticCase> {};

// Parses the text once and checks three things: the errors, the printed remains and the source id
// of each error. The checks after the ASSERT are independent, so one run shows all that differs.
TEST_P(ParserDiagnostics, ReportsAtPositionAndRecovers) {
    const auto& c = GetParam();
    auto p = parse(c.text);
    // However broken the text, a document must come back. The test stops here if not, since the
    // rest prints it.
    ASSERT_TRUE(p.doc);
    // Compared whole, so one mistake that sets off a second, unlisted error fails the case.
    EXPECT_EQ(diagnostics(p.reporter), c.diagnostics);
    // Printing stands in for walking the tree: a member wrongly kept, lost or moved to another
    // block changes the text.
    EXPECT_EQ(print(p.doc), c.printed);
    // The name is the one `Testing::parse` gives its text; errors from the lexer and from the
    // parser must both carry it.
    for (const auto& e : p.reporter) EXPECT_EQ(e->getSourceId(), "test.korvo");
}

// An error is placed on the token that does not fit, as 1:4 for the 5 in "A: 5", or after what was
// read when something is missing, as 2:6 for a lone x.y at column 3. Recovery mostly goes by line
// and indentation. A bad member takes its deeper lines with it, and a bad line in a nested block
// ends that block, yet the outer one goes on: NestedBlockBadLine keeps y, loses z and keeps w. A
// member with a type outlives a bad value, one without does not. A call broken over two lines
// gives two errors, as its second line is read as a new member.
INSTANTIATE_TEST_SUITE_P(
    Table, ParserDiagnostics,
    ::testing::Values(
        DiagnosticCase{"BodyOfBlanksOnly", "A:\n  ", "ExpectedModelMembers@2:3", "A\n\n"},
        DiagnosticCase{"HeaderFollowedByColumnOne", "A:\nB\n", "ExpectedIndentedBlock@2:1", "B\n\n"},
        DiagnosticCase{"HeaderFollowedByNothing", "A:\n", "ExpectedIndentedBlock@2:1", ""},
        DiagnosticCase{"ValueOnHeaderLine", "A: 5\nB\n", "ExpectedIndentedBlock@1:4", "B\n\n"},
        DiagnosticCase{"DotWithoutName", "A:\n  a.: 1\n  b: 2\n", "ExpectedIdentifier@2:5", "A:\n    b: 2\n\n"},
        DiagnosticCase{"AsWithoutName", "import \"x\" as\nB\n", "ExpectedIdentifier@1:15", "B\n\n"},
        DiagnosticCase{"FnWithoutName", "A:\n  fn (x: Real)\n  b: 2\n", "ExpectedIdentifier@2:6", "A:\n    b: 2\n\n"},
        DiagnosticCase{"ParameterNotAName", "operator +(1: Real)\n", "ExpectedIdentifier@1:12", ""},
        DiagnosticCase{"IndentedTopLevel", "  A\n", "UnexpectedIndentation@1:3", "A\n\n"},
        DiagnosticCase{"SecondNameOnExtendsLine", "A is B C\n", "UnexpectedIndentation@1:8", "A is B\n\nC\n\n"},
        DiagnosticCase{"TopLevelFn", "fn x\nB\n", "InvalidSyntax@1:1", "B\n\n"},
        DiagnosticCase{"NameThenBecomes", "A becomes B\n", "InvalidSyntax@1:3", "A\n\n"},
        DiagnosticCase{"ConstThenNumber", "const 5\nB\n", "InvalidSyntax@1:7", "B\n\n"},
        DiagnosticCase{"ImportWithoutPath", "import x\nB\n", "InvalidSyntax@1:8", "B\n\n"},
        DiagnosticCase{"OperatorWithoutParenthesis", "operator + x\n", "InvalidSyntax@1:11", ""},
        DiagnosticCase{"OperatorClosedByOtherToken", "operator +(a: Real]\n", "InvalidSyntax@1:19", ""},
        DiagnosticCase{"BracketWithoutClose", "A:\n  x is Vec3[[]: 1\n", "InvalidSyntax@2:13", "A\n\n"},
        DiagnosticCase{"BodyLineStartsWithNumber", "A:\n  1\n    c: 3\n  x: 2\n", "InvalidSyntax@2:3", "A:\n    x: 2\n\n"},
        DiagnosticCase{"TokenAfterType", "A:\n  x is Real 5\n  y: 1\n", "InvalidSyntax@2:13", "A:\n    y: 1\n\n"},
        DiagnosticCase{"NestedBlockBadLine", "A:\n  x:\n    y: 1\n    5\n    z: 2\n  w: 3\n", "InvalidSyntax@4:5", "A:\n    x:\n        y: 1\n\n    w: 3\n\n"},
        DiagnosticCase{"IndexFollowedByOtherToken", "A:\n  x: a[1 2]\n  y: 1\n", "InvalidSyntax@2:10", "A:\n    y: 1\n\n"},
        DiagnosticCase{"MethodWithoutParenthesis", "A:\n  fn f x\n  y: 1\n", "InvalidSyntax@2:7", "A:\n    y: 1\n\n"},
        DiagnosticCase{"StaticThenName", "A:\n  static f\n  y: 1\n", "InvalidSyntax@2:10", "A:\n    y: 1\n\n"},
        DiagnosticCase{"StaticAlone", "A:\n  static\n  y: 1\n", "UnexpectedEndOfLine@2:9", "A:\n    y: 1\n\n"},
        DiagnosticCase{"ParametersWrapToNextLine", "operator +(a: Real,\n b: Real)\nB\n", "UnexpectedEndOfLine@1:20", "B\n\n"},
        DiagnosticCase{"MethodParametersWrap", "A:\n  fn f(a: Real\n    )\n  y: 1\n", "UnexpectedEndOfLine@2:15", "A:\n    y: 1\n\n"},
        DiagnosticCase{"ArrayVariableWithIndentedLine", "x is Real[]:\n  [1]\nB\n", "UnexpectedEndOfLine@1:2", "x is Real[]\nB\n\n"},
        DiagnosticCase{"TargetAloneOnLine", "A:\n  x.y\n  z: 1\n", "UnexpectedEndOfLine@2:6", "A:\n    z: 1\n\n"},
        DiagnosticCase{"OperatorArrowWithoutType", "operator +(a: Real) ->\nB\n", "ExpectedReturnType@1:25", "B\n\n"},
        DiagnosticCase{"MethodArrowWithoutType", "A:\n  fn f() ->\n  y: 1\n", "ExpectedReturnType@2:14", "A:\n    y: 1\n\n"},
        DiagnosticCase{"IsWithoutType", "A is\nB\n", "ExpectedModelReference@1:6", "A\n\nB\n\n"},
        DiagnosticCase{"ColonWithoutValue", "A:\n  x is Real:\nB\n", "ExpectedValue@2:14", "A:\n    x is Real\n\nB\n\n"},
        DiagnosticCase{"ColonWithoutValueOrType", "A:\n  x:\n  y: 1\n", "ExpectedValue@2:6", "A:\n    y: 1\n\n"},
        DiagnosticCase{"ArrayVariableWithoutValue", "x is Real[]:\ny\n", "ExpectedValue@1:14", "x is Real[]\ny\n\n"},
        DiagnosticCase{"NameAlone", "A:\n  x\n  y: 1\n", "ExpectedIsKeyword@2:5", "A:\n    y: 1\n\n"},
        DiagnosticCase{"NameThenNumber", "A:\n  x   5\n  y: 1\n", "ExpectedIsKeyword@2:7", "A:\n    y: 1\n\n"},
        DiagnosticCase{"IsWithoutMemberType", "A:\n  x is : 1\n  y: 1\n", "ExpectedType@2:8", "A:\n    y: 1\n\n"},
        DiagnosticCase{"ParameterWithoutType", "operator +(a: )\n", "ExpectedType@1:14", ""},
        DiagnosticCase{"AtSignLast", "A:\n  x: 1 @", "UnexpectedEndOfFile@2:9", "A:\n    x: 1\n\n"},
        DiagnosticCase{"NameAtEndOfInput", "A", "UnexpectedEndOfFile@1:2", "A\n\n"},
        DiagnosticCase{"OperatorAtEndOfInput", "operator +(a: Real", "UnexpectedEndOfFile@1:19", ""},
        DiagnosticCase{"ArrayVariableAtEndOfInput", "x is Real[]:\n  ", "UnexpectedEndOfFile@1:2", "x is Real[]\n"},
        DiagnosticCase{"TargetAloneAtEndOfInput", "A:\n  x.y\n  ", "UnexpectedEndOfFile@2:6", "A\n\n"},
        DiagnosticCase{"TargetAloneEndingTheText", "A:\n  x.y", "UnexpectedEndOfFile@2:6", "A\n\n"},
        DiagnosticCase{"AnnotationWithoutColon", "A:\n  .x 1\n  y: 1\n", "ExpectedColon@2:5", "A:\n    y: 1\n\n"},
        DiagnosticCase{"ArrayExtendsWithoutColon", "A is Real[]\nB\n", "ExpectedColon@1:12", "B\n\n"},
        DiagnosticCase{"ParameterWithoutColon", "operator +(a Real)\n", "ExpectedColon@1:13", ""},
        DiagnosticCase{"SecondValueOnLine", "A:\n  x: 1 2\n  y: 1\n", "InvalidExpression@2:8", "A:\n    y: 1\n\n"},
        DiagnosticCase{"SecondValueKeepsTypedMember", "A:\n  x is Real: 1 2\n", "InvalidExpression@2:16", "A:\n    x is Real\n\n"},
        DiagnosticCase{"OperatorEndsLine", "A:\n  x: 1 +\n  y: 1\n", "InvalidExpression@2:9", "A:\n    y: 1\n\n"},
        DiagnosticCase{"UnaryPlus", "A:\n  x: + 1\n", "InvalidExpression@2:6", "A\n\n"},
        DiagnosticCase{"TrailingCommaInArray", "x is Real[]: [1, 2, ]\n", "InvalidExpression@1:21", "x is Real[]\n"},
        // A dot after a value continues it as a member access, so the
        // second annotation fails at its colon.
        DiagnosticCase{"TwoAnnotationsOnOneLine", "import \"a\":\n.x: 1 .y: 2\nB\n", "InvalidExpression@2:9", "B\n\n"},
        DiagnosticCase{"AnnotationColonEndsLine", "A:\n  .x:\n  y: 1\n", "InvalidExpression@2:6", "A:\n    y: 1\n\n"},
        DiagnosticCase{"MalformedExponent", "A:\n  x: 1e+5\n", "InvalidExpression@2:8", "A:\n    x: 1\n\n"},
        DiagnosticCase{"CallBrokenBeforeComma", "A:\n  x: f(1\n  , 2)\n", "InvalidExpression@2:9 InvalidSyntax@3:3", "A\n\n"},
        DiagnosticCase{"DotWithoutMember", "A:\n  x: a.\n", "InvalidExpression@2:8", "A\n\n"},
        DiagnosticCase{"IndexBrokenAtLineEnd", "A:\n  x: a[\n  1]\n", "InvalidExpression@2:8 InvalidSyntax@3:3", "A\n\n"},
        DiagnosticCase{"ParenthesisNotClosed", "A:\n  x: (1\n", "InvalidExpression@2:8", "A\n\n"},
        DiagnosticCase{"OperatorSymbolUnknown", "operator %(a: Real)\n", "UnexpectedCharacter@1:11 ExpectedOperator@1:10", ""},
        DiagnosticCase{"AnnotationName", "A:\n  .x: y\n  z: 1\n", "AnnotationNotConstant@2:7", "A:\n    z: 1\n\n"},
        DiagnosticCase{"AnnotationDoubleMinus", "A:\n  .x: --2\n  z: 1\n", "AnnotationNotConstant@2:7", "A:\n    z: 1\n\n"},
        DiagnosticCase{"AnnotationSum", "A:\n  .x: 1 + 2\n  z: 1\n", "AnnotationNotConstant@2:7", "A:\n    z: 1\n\n"},
        DiagnosticCase{"ConstAlone", "const\nB\n", "MisplacedConstQualifier@1:1", "B\n\n"},
        DiagnosticCase{"ConstVariable", "const x is Real: 1\nB\n", "MisplacedConstQualifier@1:1", "B\n\n"},
        // The lexer's diagnostics leave parsing to go on.
        DiagnosticCase{"StrayCharacter", "A:\n  x: 1 ; \n", "UnexpectedCharacter@2:9", "A:\n    x: 1\n\n"},
        DiagnosticCase{"UnterminatedString", "A:\n  x: \"ab\n  y: 2\n", "StringNotTerminated@2:9 ExpectedValue@2:6", "A:\n    y: 2\n\n"},
        DiagnosticCase{"EmptyBackquotes", "A:\n  ``: 1\n", "EmptyIdentifierString@2:3", "A:\n    ``: 1\n\n"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace Korvo
