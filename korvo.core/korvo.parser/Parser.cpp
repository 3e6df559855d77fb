#include "korvo.error/ErrorNote.h"
#include "korvo.parser/Parser.h"

#include "korvo.error/Error.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.parser/Lexer.h"
#include "korvo.parser/ParserImpl.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <deque>
#include <iterator>

namespace ParserImpl {

namespace {

bool isAbsolutePath(const std::string& path) {
    if (path.empty()) return false;
    if (path[0] == '/' || path[0] == '\\') return true;
    bool driveLetter = (path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z');
    return path.size() >= 3 && driveLetter && path[1] == ':' && (path[2] == '/' || path[2] == '\\');
}

}  // namespace

const SourceToken& noPreviousToken() {
    static const SourceToken marker{TokenType::NoPreviousToken, 0, 0, 0, 0};
    return marker;
}

void logEndOfTokens(const ParserState& s) {
    SPDLOG_ERROR("Unexpected end of tokens in {}", s.sourceId);
}

bool fetch(ParserState& s, size_t ahead) {
    if (!s.lexer || s.lexer->finished()) return false;
    // Moves the token before the cursor and those after it to the window's
    // start, then lexes until the window holds the token asked for.
    SourceToken* window = s.window.data();
    const size_t keep = s.next > s.first ? 1 : 0;
    const SourceToken* from = s.next - keep;
    size_t filled = static_cast<size_t>(s.end - from);
    std::copy(from, s.end, window);
    // Rules look at most one token past the next, so a few places suffice.
    const size_t wanted = keep + ahead + 1;
    while (filled < wanted && !s.lexer->finished()) {
        filled += s.lexer->scanInto(window + filled, kWindowTokens - filled);
    }
    s.first = window;
    s.next = window + keep;
    s.end = window + filled;
    return static_cast<size_t>(s.end - s.next) > ahead;
}

TokenType peekNextType(ParserState& s) {
    if (!has(s, 1)) {
        logEndOfTokens(s);
        return TokenType::EndOfFile;
    }
    return (s.next + 1)->type;
}

SourceToken peekPrevToken(ParserState& s) {
    if (s.next <= s.first) return noPreviousToken();
    return *(s.next - 1);
}

void reportError(ParserState& s, unsigned long code, unsigned long line, unsigned long column) {
    s.reporter.reportError(Korvo::Error::create(code, line, column, s.sourceId));
}

void reportError(ParserState& s, unsigned long code, Position where, const std::string& note) {
    s.reporter.reportError(
        Korvo::ErrorNote::attach(Korvo::Error::create(code, where.line, where.column, s.sourceId), note));
}

void reportExpressionErrorAfterPrevToken(ParserState& s) {
    // The no-previous-token marker stands at line 0, column 0, and is empty.
    reportError(s, Korvo::SyntaxError::InvalidExpression, justAfter(peekPrevToken(s)));
}

unsigned long unexpectedEnd(ParserState& s) {
    return peekType(s) == TokenType::EndOfFile ? Korvo::SyntaxError::UnexpectedEndOfFile
                                                : Korvo::SyntaxError::UnexpectedEndOfLine;
}

// Skips whole lines, starting with the next token's line, while they start
// right of `column`. The end-of-input token is never skipped.
void sync_from_curr_line_to_next_indent_leq(ParserState& s, size_t column) {
    while (true) {
        if (pastEnd(s)) return;
        if (s.next->column <= column || s.next->type == TokenType::EndOfFile) return;
        size_t line = s.next->line;
        while (has(s) && s.next->line == line && s.next->type != TokenType::EndOfFile) ++s.next;
    }
}

void sync_from_next_line_to_next_indent_leq(ParserState& s, size_t column) {
    if (pastEnd(s)) return;
    size_t line = s.next->line;
    while (has(s) && s.next->line == line && s.next->type != TokenType::EndOfFile) ++s.next;
    sync_from_curr_line_to_next_indent_leq(s, column);
}

std::nullptr_t reportAndSkip(ParserState& s, unsigned long code, Position where, size_t column) {
    reportError(s, code, where);
    return skip(s, column);
}

std::nullptr_t reportAndSkipLine(ParserState& s, unsigned long code, Position where, size_t column) {
    reportError(s, code, where);
    sync_from_next_line_to_next_indent_leq(s, column);
    return nullptr;
}

std::nullptr_t skip(ParserState& s, size_t column) {
    sync_from_curr_line_to_next_indent_leq(s, column);
    return nullptr;
}

const SourceToken& absentToken() {
    static const SourceToken marker{TokenType::Absent, 0, 0, 0, 0};
    return marker;
}

Korvo::ModelDeclPtr createSimpleModelDeclaration(ParserState& s, const SourceToken& qualifier,
                                                 const SourceToken& name) {
    return Korvo::ModelDeclaration::create(s.token(qualifier), s.token(name), Korvo::Token::None(), {}, {}, {});
}

// Makes an at-string an ordinary string naming a path relative to the
// directory of the source. An absolute inner path is kept as written: a
// prefix would turn it into a path that names nothing.
void resolve_at_string(ParserState& s, Token& token) {
    token.type = TokenType::StringLiteral;
    std::string inner;
    if (token.lexeme.size() > 2) inner = token.lexeme.substr(2, token.lexeme.size() - 3);
    std::string prefix;
    size_t slash = s.sourceId.find_last_of("/\\");
    if (slash != std::string::npos) prefix = s.sourceId.substr(0, slash + 1);
    if (isAbsolutePath(inner)) prefix.clear();
    token.lexeme = "\"" + prefix + inner + "\"";
}

// document:
//   document-member*
Korvo::DocPtr document(ParserState& s) {
    // Gathered in blocks under the allocator's first large size: growing one
    // long array asks for ever larger blocks, and each such request first
    // merges the small blocks freed before, which the nodes would reuse.
    std::deque<Korvo::NodePtr> members;
    while (peekType(s) != TokenType::EndOfFile) {
        if (auto member = documentMember(s)) members.push_back(std::move(member));
    }
    return Korvo::Document::create(s.sourceId, {std::make_move_iterator(members.begin()),
                                                std::make_move_iterator(members.end())});
}

}  // namespace ParserImpl

namespace Korvo {

namespace {

// Parses with the lexer's errors first, then the parser's, as when the
// whole text is lexed before parsing.
DocPtr parseWith(ParserImpl::ParserState& state, ErrorReporter& reporter) {
    DocPtr document = ParserImpl::document(state);
    if (state.lexer) {
        // The end-of-input token ends every parse; lexing is done.
        SourceToken rest[64];
        while (!state.lexer->finished()) state.lexer->scanInto(rest, 64);
    }
    for (const auto& error : state.reporter) reporter.reportError(error);
    return document;
}

}  // namespace

DocPtr Parser::parseDocument(const char* data, size_t size, std::string sourceId, ErrorReporter& reporter) {
    // The tokens point into the text: a node copies the text of a token only
    // when it keeps the token. The lexer fills a short window as the parse
    // moves on, so the tokens of the whole text are never held at once.
    ErrorReporter parseErrors;
    Lexer lexer(data, size, sourceId, reporter);
    ParserImpl::ParserState state(data, std::move(sourceId), parseErrors);
    state.lexer = &lexer;
    ParserImpl::fetch(state, 0);
    return parseWith(state, reporter);
}

DocPtr Parser::parseDocument(std::string source, std::string sourceId, ErrorReporter& reporter) {
    return parseDocument(source.data(), source.size(), std::move(sourceId), reporter);
}

DocPtr Parser::parseDocumentFromTokens(const std::vector<Token>& tokens, std::string sourceId,
                                       ErrorReporter& reporter) {
    // The texts of the tokens laid end to end, for the tokens to point into.
    std::string text;
    ErrorReporter parseErrors;
    ParserImpl::ParserState state(nullptr, std::move(sourceId), parseErrors);
    state.tokens.reserve(tokens.size());
    for (const Token& token : tokens) {
        state.tokens.push_back(SourceToken::make(token.type, text.size(), token.lexeme.size(), token.line, token.column));
        text += token.lexeme;
    }
    state.text = text.data();
    state.first = state.next = state.tokens.data();
    state.end = state.first + state.tokens.size();
    return parseWith(state, reporter);
}

}  // namespace Korvo
