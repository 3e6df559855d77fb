#include "korvo.parser/Lexer.h"

#include "korvo.error/Error.h"
#include "korvo.error/ErrorCodes.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.error/StringParameterError.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace Korvo {
namespace LexerImpl {

// The helpers have internal linkage so that the compiler inlines them into
// the scanning loop.
namespace {

// What one call of `scanInto` moves: the lexer's state, and where the
// tokens go.
struct Cursor {
    ErrorReporter& reporter;
    const char* data;
    size_t size;
    const std::string& sourceId;
    SourceToken* put;  // where the next token goes
    SourceToken* limit;
    size_t start;
    size_t current;
    size_t line;
    size_t lineStart;
    size_t beforeLastLineFeed;
};

template <typename State>
bool atEnd(const State& s) {
    return s.current >= s.size;
}

// The byte at `current + ahead`, or 0 past the end (callers test atEnd first
// where a NUL byte could matter).
template <typename State>
char peek(const State& s, size_t ahead = 0) {
    return s.current + ahead < s.size ? s.data[s.current + ahead] : '\0';
}

template <typename State>
bool hasByte(const State& s, size_t ahead = 0) {
    return s.current + ahead < s.size;
}

template <typename State>
char advance(State& s) {
    return s.data[s.current++];
}

// Columns count bytes from 1 at the start of the line.
template <typename State>
size_t columnOf(const State& s, size_t offset) {
    return offset - s.lineStart + 1;
}

template <typename State>
size_t currentColumn(const State& s) {
    return columnOf(s, s.current);
}

// Call with `current` just past a line feed.
template <typename State>
void startLine(State& s) {
    ++s.line;
    s.lineStart = s.current;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Bytes that may continue a name, by value.
constexpr struct NameBytes {
    bool table[256] = {};
    constexpr NameBytes() {
        for (int c = 0; c < 256; ++c) {
            table[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        }
    }
} nameBytes;

bool isNameByte(char c) {
    return nameBytes.table[static_cast<unsigned char>(c)];
}

// Passes every byte for which `accept` holds, up to the end of the input.
// `accept` never holds for a line feed, so before the last one the run is
// sure to end inside the input and the bytes need no bound check.
template <typename State, typename Accept>
void skipWhile(State& s, Accept accept) {
    size_t i = s.current;
    if (i < s.beforeLastLineFeed) {
        while (accept(s.data[i])) ++i;
    } else {
        while (i < s.size && accept(s.data[i])) ++i;
    }
    s.current = i;
}

// The keyword kind of a name, or Identifier; compares bytes and allocates nothing.
TokenType keywordOrIdentifier(const char* text, size_t length) {
    auto is = [&](const char* keyword) { return std::memcmp(text, keyword, length) == 0; };
    switch (length) {
        case 2:
            if (is("is")) return TokenType::Is;
            if (is("fn")) return TokenType::Fn;
            if (is("as")) return TokenType::As;
            break;
        case 4:
            if (is("true")) return TokenType::True;
            break;
        case 5:
            if (is("false")) return TokenType::False;
            if (is("const")) return TokenType::Const;
            break;
        case 6:
            if (is("static")) return TokenType::Static;
            if (is("import")) return TokenType::ImportKeyword;
            break;
        case 7:
            if (is("becomes")) return TokenType::Becomes;
            break;
        case 8:
            if (is("operator")) return TokenType::Operator;
            if (is("external")) return TokenType::External;
            break;
        default: break;
    }
    return TokenType::Identifier;
}

template <typename State>
void emit(State& s, TokenType type, size_t offset, size_t length, size_t line, size_t column) {
    // Field by field: a token built aside and copied whole stalls on the copy.
    SourceToken* t = s.put++;
    t->type = type;
    t->line = Token::narrow(line);
    t->column = Token::narrow(column);
    t->offset = offset;
    t->length = length;
}

template <typename State>
void addToken(State& s, TokenType type, long dropped = 0) {
    size_t length = s.current - s.start - static_cast<size_t>(dropped);
    emit(s, type, s.start, length, s.line, columnOf(s, s.start));
}

template <typename State>
void reportError(State& s, unsigned long code) {
    s.reporter.reportError(Error::create(code, s.line, currentColumn(s), s.sourceId));
}

// The same, for an error whose text takes a parameter.
template <typename State>
void reportError(State& s, unsigned long code, const std::string& parameter) {
    s.reporter.reportError(StringParameterError::create(code, s.line, currentColumn(s), s.sourceId, parameter));
}

template <typename State>
void reportErrorAt(State& s, unsigned long code, size_t line, size_t column) {
    s.reporter.reportError(Error::create(code, line, column, s.sourceId));
}

template <typename State>
void skipToLineEnd(State& s) {
    skipWhile(s, [](char c) { return c != '\n'; });
}

template <typename State>
void consumeDigits(State& s) {
    skipWhile(s, isDigit);
}

template <typename State>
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
        skipWhile(s, [](char c) { return c != ' ' && c != '\t' && c != '\n'; });
        return;
    }
    addToken(s, TokenType::Number);
}

template <typename State>
void identifier(State& s) {
    skipWhile(s, isNameByte);
    addToken(s, keywordOrIdentifier(s.data + s.start, s.current - s.start));
}

// Consumes a one-line quoted text up to and including `closing`. On a line
// feed or the end of input reports 10017 and returns false; the line feed
// is left for the main loop.
template <typename State>
bool quotedToClosing(State& s, char closing) {
    skipWhile(s, [closing](char c) { return c != '\n' && c != closing; });
    if (atEnd(s) || peek(s) == '\n') {
        reportError(s, SyntaxError::StringNotTerminated);
        return false;
    }
    advance(s);
    return true;
}

template <typename State>
void tripleQuoted(State& s) {
    size_t line = s.line;
    size_t column = currentColumn(s) - 1;
    advance(s);
    advance(s);
    while (!atEnd(s)) {
        if (peek(s) == '"' && peek(s, 1) == '"' && peek(s, 2) == '"' && hasByte(s, 2)) {
            advance(s);
            advance(s);
            advance(s);
            emit(s, TokenType::MultilineString, s.start, s.current - s.start, line, column);
            return;
        }
        if (advance(s) == '\n') startLine(s);
    }
    reportError(s, SyntaxError::StringNotTerminated);
}

template <typename State>
void string(State& s) {
    if (atEnd(s)) return reportError(s, SyntaxError::StringNotTerminated);
    if (hasByte(s, 1) && peek(s) == '"' && peek(s, 1) == '"') return tripleQuoted(s);
    if (quotedToClosing(s, '"')) addToken(s, TokenType::StringLiteral);
}

template <typename State>
void atString(State& s) {
    if (atEnd(s)) return reportError(s, SyntaxError::UnexpectedEndOfFile);
    if (peek(s) != '"') {
        reportError(s, SyntaxError::UnexpectedCharacter, "\"@\" not followed by a double quote");
        return skipToLineEnd(s);
    }
    advance(s);
    if (quotedToClosing(s, '"')) addToken(s, TokenType::AtString);
}

template <typename State>
void backquoted(State& s) {
    if (atEnd(s)) return reportError(s, SyntaxError::StringNotTerminated);
    size_t column = currentColumn(s) - 1;
    if (!quotedToClosing(s, '`')) return;
    size_t inner = s.current - s.start - 2;
    if (inner == 0) reportErrorAt(s, SyntaxError::EmptyIdentifierString, s.line, column);
    emit(s, TokenType::Identifier, s.start + 1, inner, s.line, column);
}

// The length of the UTF-8 character whose bytes start at `text` (at most
// `available` of them) and its code point; 0 for bytes that are not one.
size_t utf8Character(const unsigned char* text, size_t available, unsigned long& codePoint) {
    const unsigned char lead = text[0];
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    }
    if (length == 0 || length > available || text[1] < low || text[1] > high) return 0;
    codePoint = lead & (0xFF >> (length + 1));
    for (size_t i = 1; i < length; ++i) {
        if (i > 1 && (text[i] < 0x80 || text[i] > 0xBF)) return 0;
        codePoint = (codePoint << 6) | (text[i] & 0x3F);
    }
    return length;
}

// How an unexpected character is named in its error.
std::string characterName(const char* bytes, size_t length, unsigned long codePoint) {
    char hex[16];
    if (length == 0) {
        std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned char>(bytes[0]));
        return std::string(hex) + " (not UTF-8)";
    }
    std::snprintf(hex, sizeof hex, "U+%04lX", codePoint);
    if (codePoint < 0x20 || codePoint == 0x7F) return hex;
    const std::string quoted = "\"" + std::string(bytes, length) + "\"";
    return codePoint < 0x80 ? quoted : quoted + " (" + hex + ")";
}

// A byte that starts no token: one error for the character it begins (all
// of its bytes, for a UTF-8 character), at the column just after it, naming
// it.
template <typename State>
void unexpectedCharacter(State& s) {
    const char* bytes = s.data + s.start;
    unsigned long codePoint = static_cast<unsigned char>(bytes[0]);
    size_t length = codePoint < 0x80 ? 1 : utf8Character(reinterpret_cast<const unsigned char*>(bytes),
                                                         s.size - s.start, codePoint);
    s.current = s.start + (length == 0 ? 1 : length);
    reportError(s, SyntaxError::UnexpectedCharacter, characterName(bytes, length, codePoint));
}

template <typename State>
void scanToken(State& s) {
    char c = advance(s);
    switch (c) {
        case ' ':
        case '\t':
        case '\r': return;
        case '\n': return startLine(s);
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
            return unexpectedCharacter(s);
    }
}

}  // namespace
}  // namespace LexerImpl

Lexer::Lexer(const char* data, size_t size, std::string sourceId, ErrorReporter& reporter)
    : state{reporter, data, size, std::move(sourceId)} {
    // A text mostly ends with a line feed, so this looks at a byte or two.
    size_t last = size;
    while (last > 0 && data[last - 1] != '\n') --last;
    state.beforeLastLineFeed = last == 0 ? 0 : last - 1;
}

size_t Lexer::scanInto(SourceToken* out, size_t count) {
    if (done || count == 0) return 0;
    // The scan runs on a local copy of the cursor: the token writes cannot
    // alias a local, so the compiler need not reload its fields after each
    // token. Each token scanned writes at most one token.
    LexerImpl::Cursor s{state.reporter, state.data,    state.size,    state.sourceId,
                        out,            out + count,   state.start,   state.current,
                        state.line,     state.lineStart, state.beforeLastLineFeed};
    const char* data = s.data;
    while (s.put < s.limit && s.current < s.size) {
        // Runs of blanks, most of all indentation, in one loop.
        if (data[s.current] == ' ') {
            LexerImpl::skipWhile(s, [](char c) { return c == ' '; });
            continue;
        }
        s.start = s.current;
        LexerImpl::scanToken(s);
    }
    if (s.current >= s.size && s.put < s.limit) {
        LexerImpl::emit(s, TokenType::EndOfFile, s.size, 0, s.line, LexerImpl::currentColumn(s));
        done = true;
    }
    state.start = s.start;
    state.current = s.current;
    state.line = s.line;
    state.lineStart = s.lineStart;
    return static_cast<size_t>(s.put - out);
}

std::vector<SourceToken> Lexer::scan(const char* data, size_t size, std::string sourceId, ErrorReporter& reporter) {
    // Dense expressions come to under four bytes a token; the vector grows
    // when a text is denser still.
    std::vector<SourceToken> tokens(size / 3 + 1);
    size_t filled = 0;
    Lexer lexer(data, size, std::move(sourceId), reporter);
    while (!lexer.finished()) {
        if (filled == tokens.size()) tokens.resize(tokens.size() * 2);
        filled += lexer.scanInto(tokens.data() + filled, tokens.size() - filled);
    }
    tokens.resize(filled);
    return tokens;
}

std::vector<Token> Lexer::tokenize(const char* data, size_t size, std::string sourceId,
                                   ErrorReporter& reporter) {
    const std::vector<SourceToken> located = scan(data, size, std::move(sourceId), reporter);
    std::vector<Token> tokens;
    tokens.reserve(located.size());
    for (const SourceToken& t : located) {
        tokens.emplace_back(t.type, std::string(data + t.offset, t.length), t.line, t.column);
    }
    return tokens;
}

}  // namespace Korvo
