#include "korvo.parser/Lexer.h"

#include "korvo.error/Error.h"
#include "korvo.error/ErrorCodes.h"
#include "korvo.error/ErrorReporter.h"

#include <functional>
#include <map>
#include <string_view>

namespace Korvo {
namespace LexerImpl {

struct State {
    ErrorReporter& reporter;
    const char* data;
    size_t size;
    size_t start = 0;
    size_t current = 0;
    size_t line = 1;
    size_t column = 1;
    std::map<std::string, TokenType, std::less<>> keywords;
    std::string sourceId;
    std::vector<Token>& tokens;
};

bool atEnd(const State& s) {
    return s.current >= s.size;
}

// The byte at `current + ahead`, or 0 past the end (callers test atEnd first
// where a NUL byte could matter).
char peek(const State& s, size_t ahead = 0) {
    return s.current + ahead < s.size ? s.data[s.current + ahead] : '\0';
}

bool hasByte(const State& s, size_t ahead = 0) {
    return s.current + ahead < s.size;
}

char advance(State& s) {
    char c = s.data[s.current++];
    ++s.column;
    return c;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isNameByte(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || isDigit(c) || c == '_';
}

void addToken(State& s, TokenType type, long dropped = 0) {
    size_t consumed = s.current - s.start;
    size_t length = consumed - static_cast<size_t>(dropped);
    s.tokens.emplace_back(type, std::string(s.data + s.start, length), s.line, s.column - consumed);
}

void reportError(State& s, unsigned long code) {
    s.reporter.reportError(Error::create(code, s.line, s.column, s.sourceId));
}

void reportErrorAt(State& s, unsigned long code, size_t line, size_t column) {
    s.reporter.reportError(Error::create(code, line, column, s.sourceId));
}

void skipToLineEnd(State& s) {
    while (!atEnd(s) && peek(s) != '\n') advance(s);
}

void consumeDigits(State& s) {
    while (hasByte(s) && isDigit(peek(s))) advance(s);
}

void number(State& s) {
    consumeDigits(s);
    if (atEnd(s)) return addToken(s, TokenType::Number);
    if (peek(s) == '.') {
        if (hasByte(s, 1) && isDigit(peek(s, 1))) {
            advance(s);
            consumeDigits(s);
            if (atEnd(s)) return addToken(s, TokenType::Number);
        } else {
            // Digits and a bare dot are a number on their own; no exponent follows.
            advance(s);
            return addToken(s, TokenType::Number);
        }
    }
    if (hasByte(s) && (peek(s) == 'e' || peek(s) == 'E')) {
        advance(s);
        long dropped = 1;
        if (hasByte(s) && peek(s) == '-') {
            advance(s);
            dropped = 2;
        }
        if (hasByte(s) && isDigit(peek(s))) {
            consumeDigits(s);
            return addToken(s, TokenType::Number);
        }
        reportError(s, SyntaxError::InvalidExpression);
        addToken(s, TokenType::Number, dropped);
        while (!atEnd(s) && peek(s) != ' ' && peek(s) != '\t' && peek(s) != '\n') advance(s);
        return;
    }
    addToken(s, TokenType::Number);
}

void identifier(State& s) {
    while (hasByte(s) && isNameByte(peek(s))) advance(s);
    std::string_view text(s.data + s.start, s.current - s.start);
    auto keyword = s.keywords.find(text);
    addToken(s, keyword == s.keywords.end() ? TokenType::Identifier : keyword->second);
}

// Consumes a one-line quoted text up to and including `closing`. On a line
// feed or the end of input reports 10017 and returns false; the line feed
// is left for the main loop.
bool quotedToClosing(State& s, char closing) {
    while (!atEnd(s)) {
        char c = peek(s);
        if (c == '\n') {
            reportError(s, SyntaxError::StringNotTerminated);
            return false;
        }
        advance(s);
        if (c == closing) return true;
    }
    reportError(s, SyntaxError::StringNotTerminated);
    return false;
}

void tripleQuoted(State& s) {
    size_t line = s.line;
    size_t column = s.column - 1;
    advance(s);
    advance(s);
    while (!atEnd(s)) {
        if (peek(s) == '"' && peek(s, 1) == '"' && peek(s, 2) == '"' && hasByte(s, 2)) {
            advance(s);
            advance(s);
            advance(s);
            s.tokens.emplace_back(TokenType::MultilineString,
                                  std::string(s.data + s.start, s.current - s.start), line, column);
            return;
        }
        if (advance(s) == '\n') {
            ++s.line;
            s.column = 1;
        }
    }
    reportError(s, SyntaxError::StringNotTerminated);
}

void string(State& s) {
    if (atEnd(s)) return reportError(s, SyntaxError::StringNotTerminated);
    if (hasByte(s, 1) && peek(s) == '"' && peek(s, 1) == '"') return tripleQuoted(s);
    if (quotedToClosing(s, '"')) addToken(s, TokenType::StringLiteral);
}

void atString(State& s) {
    if (atEnd(s)) return reportError(s, SyntaxError::UnexpectedEndOfFile);
    if (peek(s) != '"') {
        reportError(s, SyntaxError::UnexpectedCharacter);
        return skipToLineEnd(s);
    }
    advance(s);
    if (quotedToClosing(s, '"')) addToken(s, TokenType::AtString);
}

void backquoted(State& s) {
    if (atEnd(s)) return reportError(s, SyntaxError::StringNotTerminated);
    size_t column = s.column - 1;
    if (!quotedToClosing(s, '`')) return;
    size_t inner = s.current - s.start - 2;
    if (inner == 0) reportErrorAt(s, SyntaxError::EmptyIdentifierString, s.line, column);
    s.tokens.emplace_back(TokenType::Identifier, std::string(s.data + s.start + 1, inner), s.line, column);
}

void scanToken(State& s) {
    char c = advance(s);
    switch (c) {
        case ' ':
        case '\t':
        case '\r': return;
        case '\n':
            ++s.line;
            s.column = 1;
            return;
        case '#': return skipToLineEnd(s);
        case '(': return addToken(s, TokenType::LeftParen);
        case ')': return addToken(s, TokenType::RightParen);
        case '{': return addToken(s, TokenType::LeftBrace);
        case '}': return addToken(s, TokenType::RightBrace);
        case '[': return addToken(s, TokenType::LeftBracket);
        case ']': return addToken(s, TokenType::RightBracket);
        case ',': return addToken(s, TokenType::Comma);
        case ':': return addToken(s, TokenType::Colon);
        case '+': return addToken(s, TokenType::Plus);
        case '*': return addToken(s, TokenType::Star);
        case '/': return addToken(s, TokenType::Slash);
        case '-':
            if (hasByte(s) && peek(s) == '>') {
                advance(s);
                return addToken(s, TokenType::Arrow);
            }
            return addToken(s, TokenType::Minus);
        case '.':
            if (hasByte(s) && isDigit(peek(s))) return number(s);
            return addToken(s, TokenType::Dot);
        case '"': return string(s);
        case '@': return atString(s);
        case '`': return backquoted(s);
        default:
            if (isDigit(c)) return number(s);
            if (isNameByte(c)) return identifier(s);
            return reportError(s, SyntaxError::UnexpectedCharacter);
    }
}

}  // namespace LexerImpl

std::vector<Token> Lexer::tokenize(const char* data, size_t size, std::string sourceId,
                                   ErrorReporter& reporter) {
    std::vector<Token> tokens;
    // Model text averages well over four bytes a token; reserving up front
    // spares the repeated moves of a growing vector.
    tokens.reserve(size / 4 + 1);
    LexerImpl::State state{reporter, data, size, 0, 0, 1, 1, {}, std::move(sourceId), tokens};
    for (TokenType type : {TokenType::Is, TokenType::Becomes, TokenType::Fn, TokenType::Static,
                           TokenType::True, TokenType::False, TokenType::Operator, TokenType::Const,
                           TokenType::External, TokenType::ImportKeyword, TokenType::As}) {
        state.keywords.emplace(Token::keywordText(type), type);
    }
    while (state.current < state.size) {
        state.start = state.current;
        LexerImpl::scanToken(state);
    }
    tokens.emplace_back(TokenType::EndOfFile, "", state.line, state.column);
    return tokens;
}

}  // namespace Korvo
