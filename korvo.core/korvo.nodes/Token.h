#pragma once
// A lexical token: the unit in which the syntax tree keeps names, literals
// and operators, and from which every diagnostic takes its position.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace Korvo {

// Values 0 to 30 come from the lexer; 31 to 33 are markers it never produces.
enum class TokenType : std::int32_t {
    LeftParen = 0,
    RightParen = 1,
    LeftBrace = 2,
    RightBrace = 3,
    LeftBracket = 4,
    RightBracket = 5,
    Dot = 6,
    Minus = 7,
    Plus = 8,
    Colon = 9,
    Slash = 10,
    Star = 11,
    Comma = 12,
    Arrow = 13,
    Identifier = 14,
    StringLiteral = 15,
    AtString = 16,
    MultilineString = 17,
    Number = 18,
    Is = 19,
    Becomes = 20,
    Fn = 21,
    Static = 22,
    True = 23,
    False = 24,
    Operator = 25,
    Const = 26,
    External = 27,
    ImportKeyword = 28,
    As = 29,
    EndOfFile = 30,
    NoPreviousToken = 31,
    Unset = 32,
    Absent = 33,
};

struct Token {
    std::string lexeme;
    // Lines and columns of a text under 4 GiB always fit in 32 bits; beyond,
    // they stop at the largest value rather than wrap.
    std::uint32_t line = 0;    // 1-based; 0 for tokens made without source text
    std::uint32_t column = 0;  // 1-based, counting bytes
    TokenType type = TokenType::Unset;

    Token() = default;
    Token(TokenType type, std::string lexeme, size_t line, size_t column)
        : lexeme(std::move(lexeme)), line(narrow(line)), column(narrow(column)), type(type) {}
    // The text is the `length` bytes at `text`.
    Token(TokenType type, const char* text, size_t length, std::uint32_t line, std::uint32_t column)
        : lexeme(text, length), line(line), column(column), type(type) {}

    // The marker for an optional token that is not present.
    static Token None();
    // A keyword token without position, e.g. Keyword(TokenType::Becomes).
    static Token Keyword(TokenType type);
    // The keyword text of a keyword kind ("is", "becomes", ...); empty otherwise.
    static std::string keywordText(TokenType type);
    // The text every token of the kind carries: punctuation, keywords, and the
    // empty text of end of input and the markers. Null for names, strings and
    // numbers, whose text varies.
    static const char* fixedLexeme(TokenType type);
    // The kind fixes the text, and the token carries that text.
    bool hasFixedLexeme() const;
    // A string token whose text reads back as `text`, of the `preferred`
    // kind (StringLiteral or MultilineString) when that can hold it, else of
    // the other. Model text has no escapes: a one-line string holds no double
    // quote and no line feed, and a triple-quoted one no three double quotes
    // in a row and no double quote at its end. None when neither holds it.
    static std::optional<Token> String(const std::string& text, TokenType preferred = TokenType::StringLiteral);

    static std::uint32_t narrow(size_t value) {
        constexpr size_t limit = static_cast<std::uint32_t>(-1);
        return static_cast<std::uint32_t>(value < limit ? value : limit);
    }
};

}  // namespace Korvo
