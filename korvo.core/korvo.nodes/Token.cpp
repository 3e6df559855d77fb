/*
 * Holds the table of token kinds whose text never varies, and builds tokens that come from no
 * source text, with 0 for both place arguments. The table is read in two ways: fixedLexeme and
 * keywordText turn a kind into its text, and hasFixedLexeme checks that a token really carries
 * that text. PackedToken depends on both, dropping the text when the check passes and restoring it
 * from the kind. A new keyword needs an entry in the table and in the keywordText list.
 */
#include "korvo.nodes/Token.h"

#include <string_view>

namespace Korvo {

namespace {

using namespace std::string_view_literals;

// The text every token of the kind carries; a view without data when the
// text varies.
std::string_view fixedText(TokenType type) {
    switch (type) {
        case TokenType::LeftParen: return "("sv;
        case TokenType::RightParen: return ")"sv;
        case TokenType::LeftBrace: return "{"sv;
        case TokenType::RightBrace: return "}"sv;
        case TokenType::LeftBracket: return "["sv;
        case TokenType::RightBracket: return "]"sv;
        case TokenType::Dot: return "."sv;
        case TokenType::Minus: return "-"sv;
        case TokenType::Plus: return "+"sv;
        case TokenType::Colon: return ":"sv;
        case TokenType::Slash: return "/"sv;
        case TokenType::Star: return "*"sv;
        case TokenType::Comma: return ","sv;
        case TokenType::Arrow: return "->"sv;
        case TokenType::Is: return "is"sv;
        case TokenType::Becomes: return "becomes"sv;
        case TokenType::Fn: return "fn"sv;
        case TokenType::Static: return "static"sv;
        case TokenType::True: return "true"sv;
        case TokenType::False: return "false"sv;
        case TokenType::Operator: return "operator"sv;
        case TokenType::Const: return "const"sv;
        case TokenType::External: return "external"sv;
        case TokenType::ImportKeyword: return "import"sv;
        case TokenType::As: return "as"sv;
        case TokenType::EndOfFile:
        case TokenType::NoPreviousToken:
        case TokenType::Unset:
        case TokenType::Absent: return ""sv;
        // A default view has a null data pointer, while a view of a literal does not, whatever its
        // length; hasFixedLexeme tells the two cases apart by this.
        default: return {};
    }
}

}  // namespace

Token Token::None() {
    return Token(TokenType::Absent, "", 0, 0);
}

Token Token::Keyword(TokenType type) {
    return Token(type, keywordText(type), 0, 0);
}

// Answers for keywords only: punctuation such as Arrow takes the default branch although the table
// has a text for it.
std::string Token::keywordText(TokenType type) {
    switch (type) {
        case TokenType::Is:
        case TokenType::Becomes:
        case TokenType::Fn:
        case TokenType::Static:
        case TokenType::True:
        case TokenType::False:
        case TokenType::Operator:
        case TokenType::Const:
        case TokenType::External:
        case TokenType::ImportKeyword:
        // A kind listed here must also be in fixedText, since building a std::string from a null
        // pointer is undefined.
        case TokenType::As: return fixedLexeme(type);
        default: return "";
    }
}

const char* Token::fixedLexeme(TokenType type) {
    // Usable as a C string because each view in the table spans a whole literal, so its terminator
    // follows. Null for kinds whose text varies.
    return fixedText(type).data();
}

bool Token::hasFixedLexeme() const {
    const std::string_view fixed = fixedText(type);
    // Equal sizes are settled first, which keeps the loop below inside both texts.
    if (!fixed.data() || lexeme.size() != fixed.size()) return false;
    // A fixed text has a few bytes: compared in place rather than by memcmp.
    for (std::size_t i = 0; i < fixed.size(); ++i) {
        if (lexeme[i] != fixed[i]) return false;
    }
    return true;
}

// Wraps the text in the quotes it can bear, without altering it, and returns nothing when neither
// form can hold it.
std::optional<Token> Token::String(const std::string& text, TokenType preferred) {
    const bool oneLine = text.find_first_of("\"\n") == std::string::npos;
    // Three quotes inside the text would close the literal early, and a quote at its end would run
    // into the closing ones. The empty test guards the call to back.
    const bool tripleQuoted = text.find("\"\"\"") == std::string::npos && (text.empty() || text.back() != '"');
    // A multiline preference wins whenever that form is possible; otherwise it is used only when
    // one line will not do. So a "b" c becomes triple-quoted under either preference, while a "b"
    // ends in a quote and fits neither form.
    const bool triple = preferred == TokenType::MultilineString ? tripleQuoted : !oneLine && tripleQuoted;
    if (triple) return Token(TokenType::MultilineString, "\"\"\"" + text + "\"\"\"", 0, 0);
    if (oneLine) return Token(TokenType::StringLiteral, "\"" + text + "\"", 0, 0);
    // Also the result for a multiline preference that cannot be met: what rules out triple quotes
    // is a quote in the text, and that rules out one line too.
    return std::nullopt;
}

}  // namespace Korvo
