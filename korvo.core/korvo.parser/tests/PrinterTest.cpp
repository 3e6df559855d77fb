// The printer's byte layout, the names and texts it must protect, and the
// parentheses that keep an expression's shape.

#include "TreeDump.h"

#include <gtest/gtest.h>

namespace Korvo {
namespace {

using Testing::diagnostics;
using Testing::parse;
using Testing::print;

// Takes the text as it is, without checking that it could be written as a plain name; the tests
// for backquoting rely on this. Line and column are zero because these tests compare printed text,
// not positions.
Token id(const std::string& text) {
    return Token(TokenType::Identifier, text, 0, 0);
}

Token num(const std::string& text) {
    return Token(TokenType::Number, text, 0, 0);
}

// Each element is one segment of a dotted name. A dot inside an element does not split it: {"a.b",
// "c"} stays two segments and prints as `a.b`.c.
std::vector<Token> path(std::initializer_list<const char*> names) {
    std::vector<Token> out;
    for (const char* n : names) out.push_back(id(n));
    return out;
}

ExprPtr constant(const Token& t) {
    return Constant::create(t);
}

// Pass only +, -, * or /: whatever is not one of the first three gets the type Slash, while the
// token's text stays as passed.
ExprPtr binary(const char* op, ExprPtr l, ExprPtr r) {
    TokenType type = std::string(op) == "+"   ? TokenType::Plus
                     : std::string(op) == "-" ? TokenType::Minus
                     : std::string(op) == "*" ? TokenType::Star
                                              : TokenType::Slash;
    return BinaryOp::create(std::move(l), std::move(r), Token(type, op, 0, 0));
}

ExprPtr negate(ExprPtr e) {
    return Unary::create(Token(TokenType::Minus, "-", 0, 0), std::move(e));
}

// Builds the plain form "target: value", with neither modifier nor type nor body. Assignments that
// need one of these call VarAssignment::create themselves.
VarAssignPtr assign(std::vector<Token> target, ExprPtr value) {
    return VarAssignment::create(target, Token::None(), {}, {}, {}, std::move(value));
}

// Visits the expression alone, so the text has no model or document layout around it. An exception
// from the printer passes through to the caller, which the test of refused strings depends on.
std::string printValue(const ExprPtr& value) {
    NodeToStringVisitor printer;
    value->accept(printer);
    return printer.getText();
}

TEST(PrinterLayout, GoldenExample) {
    // The tree is built by hand, so the expected layout does not depend on the parser. This
    // assignment has a body in place of a value, hence the null last argument.
    auto link = VarAssignment::create(path({"link"}), Token::Keyword(TokenType::Is),
                                      path({"Physics3D", "Bodies", "Body"}), {}, {assign(path({"mass"}), constant(num("1")))},
                                      nullptr);
    auto reach = MethodDeclaration::create(Token::None(), id("reach"),
                                           {Parameter::create(id("x"), path({"Real"}))}, path({"Real"}));
    auto arm = ModelDeclaration::create(Token::None(), id("Arm"), Token::None(), path({"Physics3D", "Bodies", "Body"}), {},
                                        {assign(path({"mass"}), constant(num("2.5"))), link, reach});
    auto doc = Document::create("arm.korvo", {arm});
    // Each level indents by four spaces, and a block with a body is followed by an empty line: the
    // one before "fn" closes link, the one at the end closes Arm.
    EXPECT_EQ(print(doc),
              "Arm is Physics3D.Bodies.Body:\n"
              "    mass: 2.5\n"
              "    link is Physics3D.Bodies.Body:\n"
              "        mass: 1\n"
              "\n"
              "    fn reach(x: Real) -> Real\n"
              "\n");
}

// The text must parse without diagnostics. It is indented by two spaces in the table while the
// printed form has four, so a printer that merely copied its source would fail.
struct LayoutCase {
    std::string name;
    std::string text;
    std::string printed;
};

class PrinterForms : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(PrinterForms, PrintParsedText) {
    const auto& c = GetParam();
    auto p = parse(c.text);
    ASSERT_EQ(diagnostics(p.reporter), "");
    EXPECT_EQ(print(p.doc), c.printed);
}

// Closing blocks add up: in NestedBlockThenMember both b and a end after "c: 1", which gives two
// empty lines before d. A top-level model is followed by an empty line even without a body,
// whereas a top-level operator or variable is not. Annotations move ahead of the members, wherever
// they stood in the text.
INSTANTIATE_TEST_SUITE_P(
    Table, PrinterForms,
    ::testing::Values(
        LayoutCase{"EmptyDocument", "", ""},
        LayoutCase{"ModelWithoutBody", "Arm is Base\n", "Arm is Base\n\n"},
        LayoutCase{"ConstModel", "const Arm:\n  x: 1\n", "const Arm:\n    x: 1\n\n"},
        LayoutCase{"ExternalBase", "Arm is external Base:\n  x: 1\n", "Arm is external Base:\n    x: 1\n\n"},
        LayoutCase{"AssignmentForms", "A:\n  mass is Real: 2.5\n  t is Real\n  v: 1\n",
                   "A:\n    mass is Real: 2.5\n    t is Real\n    v: 1\n\n"},
        LayoutCase{"NestedBlockThenMember", "A:\n  a:\n    b:\n      c: 1\n  d: 2\n",
                   "A:\n    a:\n        b:\n            c: 1\n\n\n    d: 2\n\n"},
        LayoutCase{"Methods", "A:\n  static fn f(a: Real, b: Math.Vec3) -> Real\n  fn g()\n",
                   "A:\n    static fn f(a: Real, b: Math.Vec3) -> Real\n    fn g()\n\n"},
        LayoutCase{"OperatorOverload", "operator *(a: Real, b: Math.Vec3[]) -> Math.Vec3[]\n",
                   "operator *(a: Real, b: Math.Vec3[]) -> Math.Vec3[]\n"},
        LayoutCase{"AnnotationsBeforeMembers", "A:\n  x: 1\n  .zan_a: \"s\"\n", "A:\n    .zan_a: \"s\"\n    x: 1\n\n"},
        LayoutCase{"TopLevelVariable", "v is Real[]: [1, -2, a.b(c)[0]]\n", "v is Real[]: [1, -2, a.b(c)[0]]\n"},
        LayoutCase{"ImportsPrintNothing", "import \"x\" as Y\nA\n", "A\n\n"},
        LayoutCase{"BackquotedNamesStayBackquoted", "`my model` is `a-b`.c:\n  `x y`.z: `p.q`.r\n",
                   "`my model` is `a-b`.c:\n    `x y`.z: `p.q`.r\n\n"}),
    [](const auto& info) { return info.param.name; });

// The tree is built directly rather than parsed, so a shape can be stated without relying on the
// parser to group it.
struct ExprCase {
    std::string name;
    ExprPtr tree;
    std::string printed;
};

class PrinterParentheses : public ::testing::TestWithParam<ExprCase> {};

TEST_P(PrinterParentheses, WrittenOnlyWhereTheShapeNeedsThem) {
    const auto& c = GetParam();
    std::string text = printValue(c.tree);
    EXPECT_EQ(text, c.printed);
    // The printed value reads back as the same tree.
    auto p = parse("A:\n  x: " + text + "\n");
    ASSERT_EQ(diagnostics(p.reporter), "");
    auto value = p.doc->getMembers().at(0)->asModelDeclaration()->getMembers().at(0)->asVarAssignment()->getValue();
    // Compares dumps because they show the grouping. Were a - (b - c) printed without its
    // parentheses, it would read back as (- (- a b) c) instead of (- a (- b c)).
    EXPECT_EQ(Testing::dump(value), Testing::dump(c.tree));
}

// Functions, so that every use in a tree makes a node of its own. Inside a test body a local named
// c hides the last of them.
ExprPtr a() { return constant(id("a")); }
ExprPtr b() { return constant(id("b")); }
ExprPtr c() { return constant(id("c")); }

// An operand of equal precedence needs parentheses on the right but not on the left, since the
// operators group from the left: with 8, 2 and 1, a - (b - c) is 7 and a - b - c is 5. The operand
// of a minus and the receiver of a member, call or index need them when compound; arguments do
// not, being bounded by commas and the closing parenthesis.
INSTANTIATE_TEST_SUITE_P(
    Table, PrinterParentheses,
    ::testing::Values(
        ExprCase{"LowerLeftOfProduct", binary("*", binary("+", a(), b()), c()), "(a + b) * c"},
        ExprCase{"LowerRightOfProduct", binary("*", a(), binary("-", b(), c())), "a * (b - c)"},
        ExprCase{"EqualRightOfDifference", binary("-", a(), binary("-", b(), c())), "a - (b - c)"},
        ExprCase{"EqualRightOfQuotient", binary("/", a(), binary("*", b(), c())), "a / (b * c)"},
        ExprCase{"EqualLeftNeedsNone", binary("-", binary("-", a(), b()), c()), "a - b - c"},
        ExprCase{"HigherRightNeedsNone", binary("+", a(), binary("*", b(), c())), "a + b * c"},
        ExprCase{"CompoundUnderMinus", negate(binary("+", a(), b())), "-(a + b)"},
        ExprCase{"MinusUnderMinus", negate(negate(a())), "--a"},
        ExprCase{"MinusAsRightOperand", binary("-", a(), negate(b())), "a - -b"},
        ExprCase{"MinusOfMemberNeedsNone", negate(MemberAccess::create(a(), id("x"))), "-a.x"},
        ExprCase{"MemberOfMinus", MemberAccess::create(negate(a()), id("x")), "(-a).x"},
        ExprCase{"CallOfSum", Call::create(binary("+", a(), b()), {c()}), "(a + b)(c)"},
        ExprCase{"IndexOfProduct", Indexing::create(binary("*", a(), b()), constant(num("0"))), "(a * b)[0]"},
        ExprCase{"MemberOfNumber", MemberAccess::create(constant(num("1")), id("x")), "(1).x"},
        ExprCase{"ArgumentsNeedNone", Call::create(a(), {binary("+", a(), b()), negate(c())}), "a(a + b, -c)"}),
    [](const auto& info) { return info.param.name; });

TEST(PrinterNames, KeywordsAndNonPlainNamesAreBackquotedEverywhere) {
    // An empty return type prints no arrow. The name "is" is a keyword, as are "true" and "const"
    // below, and would not read back as a name unless backquoted.
    auto method = MethodDeclaration::create(Token::None(), id("is"), {Parameter::create(id("my x"), path({"Real"}))}, {});
    auto annotation = Annotation::create(id("zan-mode"), constant(Token(TokenType::StringLiteral, "\"d\"", 0, 0)));
    // The dot in "a.b" belongs to the name, so this segment must be backquoted to stay apart from
    // the dot that joins it to c, which stays plain.
    auto model = ModelDeclaration::create(Token::None(), id("true"), Token::None(), path({"a.b", "c"}), {annotation},
                                          {assign(path({"9lives", "x"}), constant(id("const"))), method});
    std::string text = print(Document::create("t", {model}));
    EXPECT_EQ(text,
              "`true` is `a.b`.c:\n"
              "    .`zan-mode`: \"d\"\n"
              "    `9lives`.x: `const`\n"
              "    fn `is`(`my x`: Real)\n"
              "\n");
    // The second print must equal the first: the backquotes are not part of the name that was
    // read, so they are neither lost nor doubled.
    auto p = parse(text);
    EXPECT_EQ(diagnostics(p.reporter), "");
    EXPECT_EQ(print(p.doc), text);
}

TEST(PrinterNames, UnwritableBytesNeverStartAStatement) {
    // Names from imported files may hold line feeds and backquotes, which no
    // backquoted name can hold; each such byte is written as "_". A string
    // with a line feed goes between triple quotes, where it ends nothing.
    auto value = Array::create({constant(Token(TokenType::StringLiteral, "\"a\"\nB:\n\"", 0, 0)),
                                constant(id("p\nEvil:\n  q`"))},
                               Token(TokenType::LeftBracket, "[", 0, 0), Token(TokenType::RightBracket, "]", 0, 0));
    auto model = ModelDeclaration::create(Token::None(), id("M\nInjected"), Token::None(), {}, {},
                                          {assign(path({"x`\n"}), value)});
    std::string text = print(Document::create("t", {model}));
    // One "_" stands for one byte, so x followed by a backquote and a line feed becomes x__. The
    // colon and spaces in the last name stay, because backquotes can hold them.
    EXPECT_EQ(text, "`M_Injected`:\n    `x__`: [\"\"\"a\"\nB:\n\"\"\", `p_Evil:_  q_`]\n\n");
    auto p = parse(text);
    EXPECT_EQ(diagnostics(p.reporter), "");
    // A single member shows that neither "B:" nor "Injected" was read as a further top-level
    // statement.
    ASSERT_EQ(p.doc->getMembers().size(), 1u);
    auto read = p.doc->getMembers()[0]->asModelDeclaration();
    EXPECT_EQ(read->getName(), "M_Injected");
    ASSERT_EQ(read->getMembers().size(), 1u);
    EXPECT_EQ(Testing::dump(read->getMembers()[0]->asVarAssignment()->getValue()),
              "[\"\"\"a\"\nB:\n\"\"\" p_Evil:_  q_]");
}

TEST(PrinterStrings, EveryStringReadsBackAsItsOwnText) {
    // Model text has no escapes: a text a one-line string cannot hold goes
    // between triple quotes, and one that those cannot hold either goes
    // into a one-line string where that can hold it.
    const std::vector<std::string> texts = {"",        "plain", "m\"x.obj", "two\"\"quotes", "\"leading",
                                            "line\nfeed", "a\"\nB:\n", "back`quote", "C:\\path"};
    // Each text goes through both kinds of token, because the printer has to choose the quotes by
    // what the text holds and not by the kind it was given.
    for (const TokenType kind : {TokenType::StringLiteral, TokenType::MultilineString}) {
        std::vector<ExprPtr> elements;
        for (const auto& text : texts) {
            const std::string quotes = kind == TokenType::StringLiteral ? "\"" : "\"\"\"";
            // The lexeme is the raw text with quotes around it, even where those quotes could not
            // hold it in model text, such as a line feed in a one-line string.
            elements.push_back(constant(Token(kind, quotes + text + quotes, 0, 0)));
        }
        auto model = ModelDeclaration::create(
            Token::None(), id("M"), Token::None(), {}, {},
            {assign(path({"x"}), Array::create(elements, Token::None(), Token::None()))});
        // All the texts share one array, so a string that ended too early or too late would also
        // disturb its neighbours.
        const std::string text = print(Document::create("t", {model}));
        auto p = parse(text);
        ASSERT_EQ(diagnostics(p.reporter), "") << text;
        auto read = p.doc->getMembers()[0]->asModelDeclaration()->getMembers()[0]->asVarAssignment()->getValue();
        const auto& readElements = read->asArray()->getElements();
        // Must hold before the loop indexes both lists with the same i.
        ASSERT_EQ(readElements.size(), texts.size()) << text;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            // asString leaves the quotes out, so the comparison holds whichever quotes the printer
            // picked.
            EXPECT_EQ(readElements[i]->asConstant()->asString(), texts[i]) << text;
        }
    }
    // Checked by printing alone: parsing would resolve the path against the source's directory and
    // turn it into a plain string literal.
    EXPECT_EQ(printValue(constant(Token(TokenType::AtString, "@\"mesh.obj\"", 0, 0))), "@\"mesh.obj\"");
}

TEST(PrinterStrings, AStringThatNoStringCanHoldIsRefusedSayingWhy) {
    struct Case {
        Token token;
        std::string message;
    };
    const std::string noString = " cannot be written in model text: no string holds three double quotes in a row or "
                                 "a double quote at its end, and a one-line string holds no double quote at all";
    const std::string noPath =
        " cannot be written in model text: an @\"...\" string holds no double quote and no line feed";
    // The messages quote the text without its delimiters. In the second case three quotes come off
    // each end of the lexeme, leaving x"""\ny", which breaks both rules for triple quotes: three
    // in a row and one at the end.
    const std::vector<Case> cases = {
        {Token(TokenType::StringLiteral, "\"m\"\"\"x.obj\"", 0, 0), "The string m\"\"\"x.obj" + noString},
        {Token(TokenType::MultilineString, "\"\"\"x\"\"\"\ny\"\"\"\"", 0, 0), "The string x\"\"\"\ny\"" + noString},
        {Token(TokenType::StringLiteral, "\"ends\"\"", 0, 0), "The string ends\"" + noString},
        {Token(TokenType::AtString, "@\"a\"b.obj\"", 0, 0), "The path string a\"b.obj" + noPath},
        {Token(TokenType::AtString, "@\"a\nb.obj\"", 0, 0), "The path string a\nb.obj" + noPath},
    };
    for (const auto& c : cases) {
        try {
            printValue(constant(c.token));
            // Reached only if nothing was thrown. It records the failure without leaving the loop,
            // so the remaining cases still run.
            ADD_FAILURE() << "printed " << c.token.lexeme;
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(error.what(), c.message);
        }
    }
}

TEST(PrinterStrings, ADocumentThatCannotBePrintedIsUnboundAllTheSame) {
    auto value = constant(Token(TokenType::StringLiteral, "\"m\"\"\"x.obj\"", 0, 0));
    auto model = ModelDeclaration::create(Token::None(), id("M"), Token::None(), {}, {}, {assign(path({"p"}), value)});
    auto document = Document::create("t", {model});
    // The document already holds the model; this gives the model its link back, which has to be
    // undone for the document to be released.
    model->setOwningDocument(document);
    std::weak_ptr<Document> watched = document;
    // The string is one the printer refuses, so the call fails midway. The model's link to the
    // document must be cleared on that path as well.
    EXPECT_THROW(NodeToStringVisitor::printAndUnbind(document), std::invalid_argument);
    // Drops the test's own reference. The model is still in scope, so an owning link left in it
    // would keep the document alive and the check below would fail.
    document.reset();
    EXPECT_TRUE(watched.expired()) << "the model no longer holds its document";
}

TEST(PrinterNames, TypeWithoutModifierStillReadsBack) {
    // A type with no modifier token: the printer still has to write "is", or the type could not be
    // read back as one.
    auto x = VarAssignment::create(path({"x"}), Token::None(), path({"Real"}), {}, {}, constant(num("1")));
    auto model = ModelDeclaration::create(Token::None(), id("A"), Token::None(), {}, {}, {x});
    EXPECT_EQ(print(Document::create("t", {model})), "A:\n    x is Real: 1\n\n");
}

TEST(PrinterSorting, MembersInByteOrderWhenEnabled) {
    // The bytes \xc3\xa9 are one letter in UTF-8. Both the models and the members of b are out of
    // order, so sorting has to work at both levels.
    auto p = parse("b:\n  z: 1\n  a: 2\n  `\xc3\xa9`: 3\nB\na\n");
    ASSERT_EQ(diagnostics(p.reporter), "");
    // The argument turns sorting on. Without it members keep their order, as GoldenExample shows
    // by printing mass before link.
    NodeToStringVisitor printer(true);
    p.doc->accept(printer);
    // Bytes from 0x80 sort before ASCII; shorter keys before longer ones.
    EXPECT_EQ(printer.getText(), "B\n\na\n\nb:\n    `\xc3\xa9`: 3\n    a: 2\n    z: 1\n\n");
}

TEST(PrinterTypes, PrimitiveTypesPrintTheirNames) {
    EXPECT_EQ(printValue(constant(id("x"))), "x");
    NodeToStringVisitor printer;
    // The same printer is used throughout and its text grows with each visit, so the expected
    // string is the names run together.
    for (auto t : {PrimitiveTypeType::Real, PrimitiveTypeType::Int, PrimitiveTypeType::Bool, PrimitiveTypeType::String}) {
        PrimitiveType::create(t)->accept(printer);
    }
    // A value that is not a known type must still print something visible, here a marker, and not
    // throw.
    PrimitiveType::create(static_cast<PrimitiveTypeType>(9))->accept(printer);
    EXPECT_EQ(printer.getText(), "RealIntBoolString<Unknown primitive type>");
}

}  // namespace
}  // namespace Korvo
