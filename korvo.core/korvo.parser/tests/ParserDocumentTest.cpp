// Documents and declarations: the nodes each top-level and body form
// builds, at-string resolution, and parsing of raw token vectors.

#include "TreeDump.h"

#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

namespace Korvo {
namespace {

using Testing::diagnostics;
using Testing::dump;
using Testing::parse;
using Testing::segments;

// Gives the single top-level model of a parsed text. Callers such as ModelHeaders pass a temporary
// and use the model after it is gone, so the returned pointer has to keep the node alive by
// itself.
ModelDeclPtr onlyModel(const Testing::Parsed& p) {
    EXPECT_EQ(p.doc->getMembers().size(), 1u);
    // `at` throws on an empty document, which fails the test; the EXPECT above does not stop it,
    // and plain indexing would be undefined there.
    return p.doc->getMembers().at(0)->asModelDeclaration();
}

TEST(Documents, EmptyAndCommentOnlyTextsHaveNoMembers) {
    // The second text mixes blank lines, a line of spaces and a comment that ends the input
    // without a line feed.
    for (const char* text : {"", "\n\n# just a comment\n   \n#x"}) {
        auto p = parse(text);
        EXPECT_TRUE(p.doc->getMembers().empty());
        EXPECT_EQ(diagnostics(p.reporter), "");
        EXPECT_EQ(p.doc->getSourceId(), "test.korvo");
    }
}

// Each line fails at its first token, and recovery resumes at the next line, so three bad lines
// give three errors and not one. The document is still there, just empty.
TEST(Documents, EveryStatementFailingStillGivesADocument) {
    auto p = parse("1\n2\n)\n");
    ASSERT_TRUE(p.doc);
    EXPECT_TRUE(p.doc->getMembers().empty());
    EXPECT_EQ(diagnostics(p.reporter), "InvalidSyntax@1:1 InvalidSyntax@2:1 InvalidSyntax@3:1");
}

TEST(Documents, ModelHeaders) {
    auto wheel = onlyModel(parse("Wheel\n"));
    EXPECT_EQ(wheel->getName(), "Wheel");
    EXPECT_TRUE(wheel->getExtendsSegments().empty());
    EXPECT_TRUE(wheel->getMembers().empty());
    EXPECT_FALSE(wheel->isConst());

    auto extended = onlyModel(parse("const Wheel is external Physics.Body\n"));
    EXPECT_TRUE(extended->isConst());
    EXPECT_TRUE(extended->isExternal());
    // `segments` joins with commas, and the dots of the source are not among the segments.
    EXPECT_EQ(segments(extended->getExtendsSegments()), "Physics,Body");

    auto plain = onlyModel(parse("Wheel is Body\n"));
    EXPECT_FALSE(plain->isExternal());
    // A qualifier that was not written is a token of type `Absent`, not a missing object, so its
    // type can be read without a check.
    EXPECT_EQ(plain->getExtendsQualifierToken().type, TokenType::Absent);
    EXPECT_EQ(plain->getQualifierToken().type, TokenType::Absent);
}

// The name A stands at column 7 and x at column 3. Measured from the name, the body would look
// outdented and be refused; measured from const at column 1, it is indented.
TEST(Documents, ConstModelBodyIsMeasuredFromConst) {
    auto p = parse("const A:\n  x: 1\n");
    EXPECT_EQ(diagnostics(p.reporter), "");
    EXPECT_EQ(onlyModel(p)->getMembers().size(), 1u);
}

TEST(Documents, TopLevelVariables) {
    auto p = parse("x is Real: 5\nv is Real[]: [1, 2]\n");
    ASSERT_EQ(diagnostics(p.reporter), "");
    ASSERT_EQ(p.doc->getMembers().size(), 2u);
    auto x = p.doc->getMembers()[0]->asVarAssignment();
    ASSERT_TRUE(x);
    EXPECT_EQ(segments(x->getTargetSegments()), "x");
    EXPECT_EQ(x->getTypeModifier().type, TokenType::Is);
    EXPECT_EQ(segments(x->getTypeSegments()), "Real");
    EXPECT_EQ(dump(x->getValue()), "5");
    auto v = p.doc->getMembers()[1]->asVarAssignment();
    // The brackets of an array type are segments of their own, after the name.
    EXPECT_EQ(segments(v->getTypeSegments()), "Real,[,]");
    EXPECT_EQ(dump(v->getValue()), "[1 2]");
}

// The type is read before the value, so the variable survives with its name and type when a second
// value on the line spoils the first. Code that walks the tree must therefore expect a typed
// variable without a value.
TEST(Documents, VariableKeepsItsNameWhenItsValueFails) {
    auto p = parse("x is Real: 1 2\n");
    EXPECT_EQ(diagnostics(p.reporter), "InvalidExpression@1:14");
    auto x = p.doc->getMembers().at(0)->asVarAssignment();
    ASSERT_TRUE(x);
    EXPECT_FALSE(x->getValue());
}

TEST(Documents, Imports) {
    Testing::Parsed p;
    // Calls the parser directly, because the at-string below is resolved against the directory of
    // the source id and the usual test name has none. The annotations stand at column 1, which the
    // colon after the import allows.
    p.doc = Parser::parseDocument("import \"a.korvo\"\nimport @\"arm.urdf\" as Physics.Joint:\n.scale: 2\n.name: \"x\"\n",
                                  "bundles/Robots/main.korvo", p.reporter);
    ASSERT_EQ(diagnostics(p.reporter), "");
    ASSERT_EQ(p.doc->getMembers().size(), 2u);
    auto plain = p.doc->getMembers()[0]->asImport();
    EXPECT_EQ(plain->getPath(), "a.korvo");
    EXPECT_TRUE(plain->getTypeSegments().empty());
    EXPECT_TRUE(plain->getAnnotations().empty());
    auto plugin = p.doc->getMembers()[1]->asImport();
    // The directory is put inside the quotes and the token turns from an at-string into an
    // ordinary string literal, so later readers need not tell the two apart. `getPath`, checked
    // above, gives the path without quotes.
    EXPECT_EQ(plugin->getPathToken().lexeme, "\"bundles/Robots/arm.urdf\"");
    EXPECT_EQ(plugin->getPathToken().type, TokenType::StringLiteral);
    EXPECT_EQ(segments(plugin->getTypeSegments()), "Physics,Joint");
    ASSERT_EQ(plugin->getAnnotations().size(), 2u);
    EXPECT_EQ(plugin->getAnnotations()[1]->getIdentifier().lexeme, "name");
}

// Also covers a trailing comma in the parameter list, which adds no third parameter, and an
// operator with neither parameters nor return type.
TEST(Documents, OperatorOverloads) {
    auto p = parse("operator +(a: Math.Vec3, b: Real[],) -> Math.Vec3\noperator -()\n");
    ASSERT_EQ(diagnostics(p.reporter), "");
    auto op = p.doc->getMembers().at(0)->asOperatorOverload();
    ASSERT_TRUE(op);
    EXPECT_EQ(op->getOpToken().type, TokenType::Plus);
    ASSERT_EQ(op->getParameters().size(), 2u);
    EXPECT_EQ(op->getParameters()[0]->getName(), "a");
    EXPECT_EQ(segments(op->getParameters()[1]->getTypeSegments()), "Real,[,]");
    EXPECT_EQ(segments(op->getReturnTypeSegments()), "Math,Vec3");
    auto bare = p.doc->getMembers().at(1)->asOperatorOverload();
    EXPECT_TRUE(bare->getParameters().empty());
    EXPECT_TRUE(bare->getReturnTypeSegments().empty());
}

TEST(ModelBodies, MemberForms) {
    // Covers the forms a body line can take. The last method has its arrow on a line of its own,
    // indented deeper than its fn, and the line still belongs to that method.
    auto p = parse(
        "A is Base:\n"
        "  .zan_mode: -2.5\n"
        "  a.b.c: 1\n"
        "  x becomes Other\n"
        "  link is Body:\n"
        "    mass: 1\n"
        "    .note: \"n\"\n"
        "    inner.y: 2\n"
        "  static fn f(a: Real, b: Math.Vec3) -> Real\n"
        "  fn g()\n"
        "  fn h()\n"
        "     -> Real\n");
    ASSERT_EQ(diagnostics(p.reporter), "");
    auto model = onlyModel(p);
    ASSERT_EQ(model->getAnnotations().size(), 1u);
    EXPECT_TRUE(model->getAnnotations()[0]->isNumber());
    // The sign is a separate token for the lexer; the annotation's value must include it.
    EXPECT_DOUBLE_EQ(model->getAnnotations()[0]->asReal(), -2.5);
    const auto& members = model->getMembers();
    // Annotations are kept in a list of their own, so .zan_mode is not among the six. The same
    // holds inside link, with two members and one annotation.
    ASSERT_EQ(members.size(), 6u);
    EXPECT_EQ(segments(members[0]->asVarAssignment()->getTargetSegments()), "a,b,c");
    auto becomes = members[1]->asVarAssignment();
    EXPECT_EQ(becomes->getTypeModifier().type, TokenType::Becomes);
    EXPECT_EQ(segments(becomes->getTypeSegments()), "Other");
    EXPECT_FALSE(becomes->getValue());
    auto link = members[2]->asVarAssignment();
    EXPECT_EQ(link->getMembers().size(), 2u);
    EXPECT_EQ(link->getAnnotations().size(), 1u);
    // A block after the colon fills the members and leaves the value null.
    EXPECT_FALSE(link->getValue());
    auto f = members[3]->asMethodDeclaration();
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->isStatic());
    EXPECT_EQ(f->getParameters().size(), 2u);
    EXPECT_EQ(segments(f->getReturnTypeSegments()), "Real");
    auto g = members[4]->asMethodDeclaration();
    EXPECT_FALSE(g->isStatic());
    EXPECT_TRUE(g->getParameters().empty());
    EXPECT_TRUE(g->getReturnTypeSegments().empty());
    EXPECT_EQ(segments(members[5]->asMethodDeclaration()->getReturnTypeSegments()), "Real");
}

// Annotations alone count as a body. A body of blanks only, by contrast, is reported as lacking
// members.
TEST(ModelBodies, BodyWithOnlyAnnotationsIsAcceptedSilently) {
    auto p = parse("A:\n  .x: true\n");
    EXPECT_EQ(diagnostics(p.reporter), "");
    EXPECT_EQ(onlyModel(p)->getAnnotations().size(), 1u);
}

// The bad line ends the nested block: y, read before it, stays, and z after it is dropped although
// it is well formed.
TEST(ModelBodies, NestedBlockKeepsLinesBeforeABadLine) {
    auto p = parse("A:\n  x:\n    y: 1\n    5\n    z: 2\n");
    EXPECT_EQ(diagnostics(p.reporter), "InvalidSyntax@4:5");
    auto x = onlyModel(p)->getMembers().at(0)->asVarAssignment();
    ASSERT_EQ(x->getMembers().size(), 1u);
    EXPECT_EQ(segments(x->getMembers()[0]->getTargetSegments()), "y");
}

// The error must not use up the following line, or y would be lost with x.
TEST(ModelBodies, NameAloneThenNextLineIsReadNormally) {
    auto p = parse("A:\n  x\n  y: 1\n");
    EXPECT_EQ(diagnostics(p.reporter), "ExpectedIsKeyword@2:5");
    EXPECT_EQ(onlyModel(p)->getMembers().size(), 1u);
}

// An at-string, the file it is written in and the path it must become.
struct AtCase {
    std::string name;
    // Only its directory part matters to the result; no file of that name has to exist.
    std::string sourceId;
    // The text between the quotes; the test adds the @ and the quotes.
    std::string written;
    std::string resolved;
};

class AtStrings : public ::testing::TestWithParam<AtCase> {};

TEST_P(AtStrings, ResolveAgainstTheSourceDirectory) {
    const auto& c = GetParam();
    Testing::Parsed p;
    // The path is pasted into the source as it is, so a backslash in a row reaches the lexer as a
    // single plain character.
    p.doc = Parser::parseDocument("import @\"" + c.written + "\"\n", c.sourceId, p.reporter);
    ASSERT_EQ(diagnostics(p.reporter), "");
    auto import = p.doc->getMembers().at(0)->asImport();
    EXPECT_EQ(import->getPathToken().lexeme, "\"" + c.resolved + "\"");
    // The token keeps the place where it was written, after the seven characters of "import ",
    // although its text has changed; errors about the path can still point there.
    EXPECT_EQ(import->getPathToken().column, 8u);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AtStrings,
    ::testing::Values(AtCase{"RelativeSourceDirectory", "models/robots/arm.korvo", "mesh.obj", "models/robots/mesh.obj"},
                      AtCase{"SourceWithoutDirectory", "arm.korvo", "mesh.obj", "mesh.obj"},
                      AtCase{"EmptyPathGivesTheDirectory", "models/robots/arm.korvo", "", "models/robots/"},
                      AtCase{"BackslashSourceDirectory", "C:\\models\\arm.korvo", "mesh.obj", "C:\\models\\mesh.obj"},
                      AtCase{"MixedSeparatorsEndingInBackslash", "C:\\models/sub\\arm.korvo", "m.obj", "C:\\models/sub\\m.obj"},
                      AtCase{"MixedSeparatorsEndingInSlash", "C:\\models\\sub/arm.korvo", "m.obj", "C:\\models\\sub/m.obj"},
                      // An absolute inner path names its file already.
                      AtCase{"AbsoluteInnerPath", "models/arm.korvo", "/opt/meshes/m.obj", "/opt/meshes/m.obj"},
                      AtCase{"NetworkInnerPath", "models/arm.korvo", "\\\\server\\m.obj", "\\\\server\\m.obj"},
                      AtCase{"DriveLetterInnerPath", "models/arm.korvo", "D:/meshes/m.obj", "D:/meshes/m.obj"}),
    [](const auto& info) { return info.param.name; });

TEST(TokenVectors, EmptyVectorGivesEmptyDocument) {
    ErrorReporter reporter;
    auto doc = Parser::parseDocumentFromTokens({}, "t", reporter);
    ASSERT_TRUE(doc);
    EXPECT_TRUE(doc->getMembers().empty());
    EXPECT_EQ(reporter.getErrorCount(), 0u);
}

TEST(TokenVectors, VectorWithoutEndTokenParsesToItsEnd) {
    // With no source text, the layout comes from the line and column of each token alone: x at 2:3
    // lies inside A, and B at 3:1 ends that body. Changing these numbers changes the tree.
    std::vector<Token> tokens = {{TokenType::Identifier, "A", 1, 1},     {TokenType::Colon, ":", 1, 2},
                                 {TokenType::Identifier, "x", 2, 3},     {TokenType::Colon, ":", 2, 4},
                                 {TokenType::Number, "1", 2, 6},         {TokenType::Identifier, "B", 3, 1},
                                 {TokenType::Is, "is", 3, 3},            {TokenType::Identifier, "C", 3, 6}};
    ErrorReporter reporter;
    auto doc = Parser::parseDocumentFromTokens(tokens, "t", reporter);
    ASSERT_EQ(doc->getMembers().size(), 2u);
    EXPECT_EQ(Testing::print(doc), "A:\n    x: 1\n\nB is C\n\n");
}

TEST(TokenVectors, TruncatedVectorsNeverReadPastTheirEnd) {
    // Every prefix of a token vector, without its end token, must parse.
    ErrorReporter lexErrors;
    // Holds one of nearly every construct, so that some prefix stops in the middle of each: inside
    // a parameter list, after an arrow, between brackets, in a nested block.
    std::string text = "import @\"a\" as B:\n.x: 1\noperator +(a: R) -> R\nconst A is B:\n  x.y is T: f(1, [2])[0].z\n"
                       "  m:\n    .n: -1\n    k: 2\n  static fn f(a: R) -> R[]\nv is R[]: [1]\n";
    auto tokens = Lexer::tokenize(text.data(), text.size(), "t", lexErrors);
    auto level = spdlog::get_level();
    // The level is global to the process, so it is saved above and put back after the loop. Keep
    // the check in the loop an EXPECT: a failed ASSERT would return early and leave logging off
    // for later tests.
    spdlog::set_level(spdlog::level::off);  // each prefix logs running past its end
    // The end token is last, so even the longest prefix lacks it; the shortest is empty.
    for (size_t n = 0; n < tokens.size(); ++n) {
        // A vector of its own, so a read past the end leaves its elements instead of quietly
        // finding the next token of the full list.
        std::vector<Token> prefix(tokens.begin(), tokens.begin() + n);
        ErrorReporter reporter;
        // Errors are expected for many prefixes and are not compared; what counts is that a
        // document comes back. The number in the message is the length of the failing prefix.
        EXPECT_TRUE(Parser::parseDocumentFromTokens(prefix, "t", reporter)) << n;
    }
    spdlog::set_level(level);
}

}  // namespace
}  // namespace Korvo
