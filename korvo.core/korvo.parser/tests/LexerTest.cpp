/*
 * Feeds short texts to the lexer and checks the tokens, their positions and the errors that come
 * out. Two tables drive most of it: rows of `TokenCase` must lex without an error, rows of
 * `ErrorCase` must give their errors and still the tokens around them. Both go through `lex`,
 * compare by the `Tok` equality and print the real tokens with `describe` on a mismatch. Two plain
 * tests then check the wording of unexpected-character messages and a scan made one token at a
 * time. Columns start at 1 and count bytes, so a tab is one column.
 */
#include "korvo.parser/Lexer.h"

#include "TreeDump.h"
#include "korvo.error/ErrorFormatter.h"
#include "korvo.error/ErrorReporter.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace Korvo {
namespace {

using T = TokenType;

// An expected token, in the order the tables write it: type, lexeme, line, column. Being an
// aggregate, a row can spell it as a plain braced list.
struct Tok {
    TokenType type;
    // Strings keep their quotes here, so an empty string has a lexeme of two characters. A
    // backquoted name loses its backquotes but still fills their columns: in BackquotedName the
    // name starts at column 3, and the end token is at 10, seven bytes on.
    std::string lexeme;
    // The line and column where the token starts. A triple-quoted string over three lines carries
    // the line of its opening quotes, not of its closing ones.
    size_t line;
    size_t column;
};

// Sets the expected token on the left against the lexer's on the right. All four fields must
// agree, so a right lexeme at a wrong column still fails.
bool operator==(const Tok& a, const Token& b) {
    return a.type == b.type && a.lexeme == b.lexeme && a.line == b.line && a.column == b.column;
}

// Writes a token list for failure messages, one entry per token: the type as its enum number, the
// lexeme in single quotes, then line and column, as in 'ab'@1:5 after the number.
std::string describe(const std::vector<Token>& tokens) {
    std::string out;
    for (const auto& t : tokens) {
        out += std::to_string(static_cast<int>(t.type)) + "'" + t.lexeme + "'@" + std::to_string(t.line) +
               ":" + std::to_string(t.column) + " ";
    }
    return out;
}

std::vector<Token> lex(const std::string& text, ErrorReporter& reporter) {
    // Pointer and size are passed, not a C string, so a zero byte inside the text reaches the
    // lexer; the ControlByte row depends on that. The source id is the one the error tests expect
    // back.
    return Lexer::tokenize(text.data(), text.size(), "test.korvo", reporter);
}

// A text that must lex without errors, with every token it gives.
struct TokenCase {
    // Becomes part of the test's name through the lambda at the end of the table, so it must be
    // unique there and use only letters, digits and underscores, as GoogleTest requires.
    std::string name;
    std::string text;
    std::vector<Tok> tokens;  // without the end token
    // Kept apart from `tokens` because its position matters by itself: it sits just past the last
    // byte, at 1:4 for "a b" and at 3:1 for a text whose second line ends in a line feed.
    Tok end;
};

class LexerTokens : public ::testing::TestWithParam<TokenCase> {};

TEST_P(LexerTokens, ProducesTokensWithPositions) {
    const auto& c = GetParam();
    ErrorReporter reporter;
    auto tokens = lex(c.text, reporter);
    // Checked first, since an unexpected error usually explains the token differences that follow.
    EXPECT_EQ(Testing::diagnostics(reporter), "");
    std::vector<Tok> expected = c.tokens;
    expected.push_back(c.end);
    // Must be an ASSERT: the loop below indexes both vectors by the same `i` and would run past
    // the shorter one.
    ASSERT_EQ(tokens.size(), expected.size()) << describe(tokens);
    for (size_t i = 0; i < tokens.size(); ++i) {
        // EXPECT_TRUE can only say that the comparison was false, so the whole token list is added
        // to the message.
        EXPECT_TRUE(expected[i] == tokens[i]) << "token " << i << ": " << describe(tokens);
    }
}

// The end token of an empty text: nothing was read, so it stays at the first position.
const Tok kEnd = {T::EndOfFile, "", 1, 1};

INSTANTIATE_TEST_SUITE_P(
    Table, LexerTokens,
    ::testing::Values(
        TokenCase{"Empty", "", {}, kEnd},
        TokenCase{"TwoNames", "a b", {{T::Identifier, "a", 1, 1}, {T::Identifier, "b", 1, 3}}, {T::EndOfFile, "", 1, 4}},
        TokenCase{"TabIsOneColumn", "\tx", {{T::Identifier, "x", 1, 2}}, {T::EndOfFile, "", 1, 3}},
        TokenCase{"NewLineStartsAtColumnOne", "a\n  b\n", {{T::Identifier, "a", 1, 1}, {T::Identifier, "b", 2, 3}}, {T::EndOfFile, "", 3, 1}},
        TokenCase{"CarriageReturnIsWhitespace", "a\r\nb", {{T::Identifier, "a", 1, 1}, {T::Identifier, "b", 2, 1}}, {T::EndOfFile, "", 2, 2}},
        TokenCase{"Punctuation", "(){}[].-+:/*,->",
                  {{T::LeftParen, "(", 1, 1}, {T::RightParen, ")", 1, 2}, {T::LeftBrace, "{", 1, 3},
                   {T::RightBrace, "}", 1, 4}, {T::LeftBracket, "[", 1, 5}, {T::RightBracket, "]", 1, 6},
                   {T::Dot, ".", 1, 7}, {T::Minus, "-", 1, 8}, {T::Plus, "+", 1, 9}, {T::Colon, ":", 1, 10},
                   {T::Slash, "/", 1, 11}, {T::Star, "*", 1, 12}, {T::Comma, ",", 1, 13}, {T::Arrow, "->", 1, 14}},
                  {T::EndOfFile, "", 1, 16}},
        TokenCase{"ArrowBetweenNames", "a->b", {{T::Identifier, "a", 1, 1}, {T::Arrow, "->", 1, 2}, {T::Identifier, "b", 1, 4}}, {T::EndOfFile, "", 1, 5}},
        TokenCase{"MinusAtEnd", "-", {{T::Minus, "-", 1, 1}}, {T::EndOfFile, "", 1, 2}},
        TokenCase{"NumberWithExponent", "1.5e-3", {{T::Number, "1.5e-3", 1, 1}}, {T::EndOfFile, "", 1, 7}},
        TokenCase{"NumberWithCapitalExponent", "12E4", {{T::Number, "12E4", 1, 1}}, {T::EndOfFile, "", 1, 5}},
        TokenCase{"LeadingDotNumber", ".25", {{T::Number, ".25", 1, 1}}, {T::EndOfFile, "", 1, 4}},
        TokenCase{"OneDigit", "7", {{T::Number, "7", 1, 1}}, {T::EndOfFile, "", 1, 2}},
        TokenCase{"DigitsBareDotThenName", "1.x", {{T::Number, "1.", 1, 1}, {T::Identifier, "x", 1, 3}}, {T::EndOfFile, "", 1, 4}},
        TokenCase{"BareDotStopsExponent", "1.e5", {{T::Number, "1.", 1, 1}, {T::Identifier, "e5", 1, 3}}, {T::EndOfFile, "", 1, 5}},
        TokenCase{"TwoNumbersFromTwoDots", "1.5.5", {{T::Number, "1.5", 1, 1}, {T::Number, ".5", 1, 4}}, {T::EndOfFile, "", 1, 6}},
        TokenCase{"LeadingDotTakesOneMoreDot", ".5.5", {{T::Number, ".5.5", 1, 1}}, {T::EndOfFile, "", 1, 5}},
        TokenCase{"DigitThenLetter", "3x", {{T::Number, "3", 1, 1}, {T::Identifier, "x", 1, 2}}, {T::EndOfFile, "", 1, 3}},
        TokenCase{"NameDotDigit", "a.5", {{T::Identifier, "a", 1, 1}, {T::Number, ".5", 1, 2}}, {T::EndOfFile, "", 1, 4}},
        TokenCase{"Keywords", "is becomes fn static true false operator const external import as",
                  {{T::Is, "is", 1, 1}, {T::Becomes, "becomes", 1, 4}, {T::Fn, "fn", 1, 12}, {T::Static, "static", 1, 15},
                   {T::True, "true", 1, 22}, {T::False, "false", 1, 27}, {T::Operator, "operator", 1, 33},
                   {T::Const, "const", 1, 42}, {T::External, "external", 1, 48}, {T::ImportKeyword, "import", 1, 57},
                   {T::As, "as", 1, 64}},
                  {T::EndOfFile, "", 1, 66}},
        TokenCase{"KeywordLookalikes", "Is isx `is`", {{T::Identifier, "Is", 1, 1}, {T::Identifier, "isx", 1, 4}, {T::Identifier, "is", 1, 8}}, {T::EndOfFile, "", 1, 12}},
        TokenCase{"BackquotedName", "x `a b.c`", {{T::Identifier, "x", 1, 1}, {T::Identifier, "a b.c", 1, 3}}, {T::EndOfFile, "", 1, 10}},
        TokenCase{"EmptyString", "\"\"", {{T::StringLiteral, "\"\"", 1, 1}}, {T::EndOfFile, "", 1, 3}},
        TokenCase{"String", "x \"a b\"", {{T::Identifier, "x", 1, 1}, {T::StringLiteral, "\"a b\"", 1, 3}}, {T::EndOfFile, "", 1, 8}},
        TokenCase{"EmptyTripleString", "\"\"\"\"\"\"", {{T::MultilineString, "\"\"\"\"\"\"", 1, 1}}, {T::EndOfFile, "", 1, 7}},
        TokenCase{"TripleStringOverThreeLines", " \"\"\"a\nb\nc\"\"\" x",
                  {{T::MultilineString, "\"\"\"a\nb\nc\"\"\"", 1, 2}, {T::Identifier, "x", 3, 6}}, {T::EndOfFile, "", 3, 7}},
        TokenCase{"AtString", "@\"m.obj\"", {{T::AtString, "@\"m.obj\"", 1, 1}}, {T::EndOfFile, "", 1, 9}},
        TokenCase{"CommentOnly", "# x", {}, {T::EndOfFile, "", 1, 4}},
        TokenCase{"HashAsLastByte", "#", {}, {T::EndOfFile, "", 1, 2}},
        TokenCase{"CommentThenLine", "a # c\nb", {{T::Identifier, "a", 1, 1}, {T::Identifier, "b", 2, 1}}, {T::EndOfFile, "", 2, 2}},
        TokenCase{"RunsBeforeAndAfterTheLastLineFeed", "ab  12 #c\nxy  34",
                  {{T::Identifier, "ab", 1, 1}, {T::Number, "12", 1, 5}, {T::Identifier, "xy", 2, 1}, {T::Number, "34", 2, 5}},
                  {T::EndOfFile, "", 2, 7}}),
    [](const auto& info) { return info.param.name; });

// A text with at least one error. It lists the tokens that must survive as well, so each row also
// fixes how much text the lexer gives up after the error.
struct ErrorCase {
    std::string name;
    // May hold a zero byte, but then needs the constructor with a length, as in ControlByte; built
    // from the literal alone it would stop at that byte.
    std::string text;
    std::string errors;  // as Testing::diagnostics writes them
    std::vector<Tok> tokens;  // without the end token
};

// One stray byte after another on line 1, in columns `first` to `last`.
std::string strayBytes(size_t first, size_t last) {
    // Writes the same form as Testing::diagnostics, for comparing as text. The columns are those
    // of the errors, one past each byte: the 14 characters of PrintableStrays stand in columns 1
    // to 14 and are reported at 2 to 15.
    std::string out;
    for (size_t column = first; column <= last; ++column) {
        // A space goes before every entry but the first, so the result has none at either end.
        out += (out.empty() ? "" : " ") + std::string("UnexpectedCharacter@1:") + std::to_string(column);
    }
    return out;
}

class LexerErrors : public ::testing::TestWithParam<ErrorCase> {};

// Compares errors and tokens separately, so that a right error followed by a wrong recovery still
// fails.
TEST_P(LexerErrors, ReportsAtPositionAndKeepsLexing) {
    const auto& c = GetParam();
    ErrorReporter reporter;
    auto tokens = lex(c.text, reporter);
    // One string holds all errors in order, so a missing, extra or moved error fails here.
    EXPECT_EQ(Testing::diagnostics(reporter), c.errors);
    for (const auto& e : reporter) EXPECT_EQ(e->getSourceId(), "test.korvo");
    // The extra one is the end token, which must come even after an error on the last byte. As an
    // ASSERT it also guards `back()` and the indexing below.
    ASSERT_EQ(tokens.size(), c.tokens.size() + 1) << describe(tokens);
    // Only the type is checked, since an `ErrorCase` has no position for the end token.
    EXPECT_EQ(tokens.back().type, T::EndOfFile);
    for (size_t i = 0; i < c.tokens.size(); ++i) {
        EXPECT_TRUE(c.tokens[i] == tokens[i]) << "token " << i << ": " << describe(tokens);
    }
}

// What is dropped depends on the error. A broken exponent keeps the digits before it and drops the
// run after: 1e+2 x gives 1, an error at column 3, then x at column 6. An unterminated string or
// backquoted name gives no token, and lexing goes on at the next line. An @ without a quote drops
// the rest of its line. Empty backquotes are reported at their start and still give a name with an
// empty lexeme. A character cut short counts as stray bytes, one error each.
INSTANTIATE_TEST_SUITE_P(
    Table, LexerErrors,
    ::testing::Values(
        ErrorCase{"MinusSpaceGreater", "- >", "UnexpectedCharacter@1:4", {{T::Minus, "-", 1, 1}}},
        ErrorCase{"UnexpectedBeforeLineFeed", "a;\nb", "UnexpectedCharacter@1:3", {{T::Identifier, "a", 1, 1}, {T::Identifier, "b", 2, 1}}},
        ErrorCase{"HighBytes", "\x80\xff", "UnexpectedCharacter@1:2 UnexpectedCharacter@1:3", {}},
        // A UTF-8 character is one error, at the column after its last byte.
        ErrorCase{"LetterOfTwoBytesInAName", "caf\xc3\xa9 x", "UnexpectedCharacter@1:6",
                  {{T::Identifier, "caf", 1, 1}, {T::Identifier, "x", 1, 7}}},
        ErrorCase{"CharactersOfThreeAndFourBytes", "\xe2\x82\xac\xf0\x9f\x98\x80" "a",
                  "UnexpectedCharacter@1:4 UnexpectedCharacter@1:8", {{T::Identifier, "a", 1, 8}}},
        ErrorCase{"CharacterCutShortByTheEnd", "a\xe2\x82", "UnexpectedCharacter@1:3 UnexpectedCharacter@1:4",
                  {{T::Identifier, "a", 1, 1}}},
        ErrorCase{"OverlongAndSurrogateForms", "\xc0\xaf\xed\xa0\x80",
                  strayBytes(2, 6), {}},
        ErrorCase{"PrintableStrays", "!$%&'<=>?\\^|~;", strayBytes(2, 15), {}},
        ErrorCase{"ControlByte", std::string("a\0b", 3), "UnexpectedCharacter@1:3", {{T::Identifier, "a", 1, 1}, {T::Identifier, "b", 1, 3}}},
        ErrorCase{"AtFollowedByLetter", "@x y\nz", "UnexpectedCharacter@1:2", {{T::Identifier, "z", 2, 1}}},
        ErrorCase{"AtAsLastByte", "a @", "UnexpectedEndOfFile@1:4", {{T::Identifier, "a", 1, 1}}},
        ErrorCase{"ExponentWithPlus", "1e+2 x", "InvalidExpression@1:3", {{T::Number, "1", 1, 1}, {T::Identifier, "x", 1, 6}}},
        ErrorCase{"ExponentWithLetters", "2eab c", "InvalidExpression@1:3", {{T::Number, "2", 1, 1}, {T::Identifier, "c", 1, 6}}},
        ErrorCase{"ExponentMinusWithoutDigits", "2.5e-x", "InvalidExpression@1:6", {{T::Number, "2.5", 1, 1}}},
        ErrorCase{"ExponentAtEnd", "3e", "InvalidExpression@1:3", {{T::Number, "3", 1, 1}}},
        ErrorCase{"StringBrokenByLineFeed", "x \"ab\ny", "StringNotTerminated@1:6", {{T::Identifier, "x", 1, 1}, {T::Identifier, "y", 2, 1}}},
        ErrorCase{"StringAtEnd", "\"ab", "StringNotTerminated@1:4", {}},
        ErrorCase{"QuoteAsLastByte", "a \"", "StringNotTerminated@1:4", {{T::Identifier, "a", 1, 1}}},
        ErrorCase{"TripleStringUnterminated", "\"\"\"a\nbc", "StringNotTerminated@2:3", {}},
        ErrorCase{"AtStringBrokenByLineFeed", "@\"a\nb", "StringNotTerminated@1:4", {{T::Identifier, "b", 2, 1}}},
        ErrorCase{"BackquoteAsLastByte", "`", "StringNotTerminated@1:2", {}},
        ErrorCase{"BackquoteBrokenByLineFeed", "`ab\nc", "StringNotTerminated@1:4", {{T::Identifier, "c", 2, 1}}},
        ErrorCase{"BackquoteAtEnd", "`ab", "StringNotTerminated@1:4", {}},
        ErrorCase{"EmptyBackquotes", "a ``", "EmptyIdentifierString@1:3", {{T::Identifier, "a", 1, 1}, {T::Identifier, "", 1, 3}}}),
    [](const auto& info) { return info.param.name; });

// An unexpected character's error names it, the way a reader sees it.
TEST(LexerErrors, NameTheUnexpectedCharacter) {
    // Pairs of text and full message. Printable ASCII is shown in quotes, other characters also
    // get their code point, control characters the code point alone, and a byte that is not UTF-8
    // its hex value. Columns still count bytes: after caf the two-byte letter fills columns 4 and
    // 5, so the error is at 6.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a $", "test.korvo:1:4 Unexpected character \"$\""},
        {"caf\xc3\xa9", "test.korvo:1:6 Unexpected character \"\xc3\xa9\" (U+00E9)"},
        {"\xf0\x9f\x98\x80", "test.korvo:1:5 Unexpected character \"\xf0\x9f\x98\x80\" (U+1F600)"},
        {"\x07", "test.korvo:1:2 Unexpected character U+0007"},
        {"\x7f", "test.korvo:1:2 Unexpected character U+007F"},
        {"\xff", "test.korvo:1:2 Unexpected character 0xFF (not UTF-8)"},
        {"@x", "test.korvo:1:2 Unexpected character \"@\" not followed by a double quote"},
    };
    for (const auto& [text, expected] : cases) {
        ErrorReporter reporter;
        lex(text, reporter);
        // Exactly one error per text, and at least one is needed before `begin()` may be
        // dereferenced below.
        ASSERT_EQ(reporter.getErrorCount(), 1u) << text;
        ErrorFormatter formatter;
        EXPECT_EQ(formatter.format(**reporter.begin()), expected);
    }
}

// The parser lexes a few tokens at a time; the line and column must carry
// over from one call to the next, through multi-line texts and errors.
TEST(LexerWindows, TokenAtATimeMatchesOneScan) {
    // Each line leaves something to carry over: a string that ends on a later line, a stray
    // semicolon after it, a tab before a bad @, a broken exponent and an open string on one line,
    // then a backquoted name.
    const std::string text = "a is B:\n  x: \"\"\"one\ntwo\"\"\" ;\n\t@q y # c\n  z: 2e- \"open\n  w: `v`\n";
    ErrorReporter whole;
    const std::vector<SourceToken> expected = Lexer::scan(text.data(), text.size(), "test.korvo", whole);
    // A reporter of its own, so the errors of the two scans can be compared at the end.
    ErrorReporter stepped;
    Lexer lexer(text.data(), text.size(), "test.korvo", stepped);
    std::vector<SourceToken> tokens;
    while (!lexer.finished()) {
        SourceToken next{};
        // Room for one token forces a return after each. The count is checked so that a call that
        // gives none does not add the zeroed `next`.
        if (lexer.scanInto(&next, 1) == 1) tokens.push_back(next);
    }
    // Stops before the loop indexes `expected` with positions of the other vector.
    ASSERT_EQ(tokens.size(), expected.size());
    for (size_t i = 0; i < tokens.size(); ++i) {
        EXPECT_EQ(tokens[i].type, expected[i].type) << "token " << i;
        EXPECT_EQ(tokens[i].line, expected[i].line) << "token " << i;
        EXPECT_EQ(tokens[i].column, expected[i].column) << "token " << i;
        EXPECT_EQ(tokens[i].offset, expected[i].offset) << "token " << i;
        EXPECT_EQ(tokens[i].length, expected[i].length) << "token " << i;
    }
    EXPECT_EQ(Testing::diagnostics(stepped), Testing::diagnostics(whole));
    EXPECT_EQ(Testing::diagnostics(whole), "UnexpectedCharacter@3:9 UnexpectedCharacter@4:3 InvalidExpression@5:9 StringNotTerminated@5:15");
}

}  // namespace
}  // namespace Korvo
