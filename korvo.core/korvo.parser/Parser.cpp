#include "korvo.parser/Parser.h"

#include "korvo.error/Error.h"
#include "korvo.error/ErrorReporter.h"
#include "korvo.nodes/Document.h"
#include "korvo.nodes/ModelDeclaration.h"
#include "korvo.parser/Lexer.h"
#include "korvo.parser/ParserImpl.h"

#include <spdlog/spdlog.h>

namespace ParserImpl {

namespace {

const Token& noPreviousToken() {
    static const Token marker(TokenType::NoPreviousToken, "", 0, 0);
    return marker;
}

void logEndOfTokens(const ParserState& s) {
    SPDLOG_ERROR("Unexpected end of tokens in {}", s.sourceId);
}

// True when the cursor is at the end; logs that once for the calling operation.
bool pastEnd(ParserState& s) {
    if (s.next < s.end) return false;
    logEndOfTokens(s);
    return true;
}

bool onLine(const Token& t, size_t line) {
    return t.line == line;
}

bool canContinue(const Token& t, size_t line, const std::vector<TokenType>& brackets) {
    return t.line == line || !brackets.empty();
}

bool isAbsolutePath(const std::string& path) {
    if (path.empty()) return false;
    if (path[0] == '/' || path[0] == '\\') return true;
    bool driveLetter = (path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z');
    return path.size() >= 3 && driveLetter && path[1] == ':' && (path[2] == '/' || path[2] == '\\');
}

}  // namespace

bool atEnd(ParserState& s) {
    return s.next >= s.end;
}

const Token& current(ParserState& s) {
    return *s.next;
}

TokenType peekType(ParserState& s) {
    if (s.next >= s.end) {
        logEndOfTokens(s);
        return TokenType::EndOfFile;
    }
    return s.next->type;
}

size_t peekLine(ParserState& s) {
    if (s.next >= s.end) {
        logEndOfTokens(s);
        return 0;
    }
    return s.next->line;
}

size_t peekColumn(ParserState& s) {
    if (s.next >= s.end) {
        logEndOfTokens(s);
        return 0;
    }
    return s.next->column;
}

TokenType peekNextType(ParserState& s) {
    if (s.next + 1 >= s.end) {
        logEndOfTokens(s);
        return TokenType::EndOfFile;
    }
    return (s.next + 1)->type;
}

Token peekPrevToken(ParserState& s) {
    if (s.next <= s.first) return noPreviousToken();
    return *(s.next - 1);
}

bool check(ParserState& s, TokenType type, size_t line) {
    if (pastEnd(s)) return false;
    return s.next->type == type && onLine(*s.next, line);
}

bool check2(ParserState& s, TokenType a, TokenType b, size_t line) {
    if (pastEnd(s)) return false;
    return (s.next->type == a || s.next->type == b) && onLine(*s.next, line);
}

bool check_expr(ParserState& s, size_t line, const std::vector<TokenType>& brackets, TokenType type) {
    if (pastEnd(s)) return false;
    return s.next->type == type && canContinue(*s.next, line, brackets);
}

bool check2_expr(ParserState& s, size_t line, const std::vector<TokenType>& brackets, TokenType a, TokenType b) {
    if (pastEnd(s)) return false;
    return (s.next->type == a || s.next->type == b) && canContinue(*s.next, line, brackets);
}

bool check_not_expr(ParserState& s, size_t line, const std::vector<TokenType>& brackets, TokenType type) {
    if (pastEnd(s)) return false;
    return s.next->type != type && canContinue(*s.next, line, brackets);
}

bool match(ParserState& s, TokenType type, size_t line) {
    if (!check(s, type, line)) return false;
    ++s.next;
    return true;
}

bool match_expr(ParserState& s, size_t line, const std::vector<TokenType>& brackets, TokenType type) {
    if (!check_expr(s, line, brackets, type)) return false;
    ++s.next;
    return true;
}

void advance(ParserState& s) {
    if (pastEnd(s)) return;
    ++s.next;
}

Token consume(ParserState& s) {
    if (pastEnd(s)) return noPreviousToken();
    return *s.next++;
}

void reportError(ParserState& s, unsigned long code, unsigned long line, unsigned long column) {
    s.reporter.reportError(Korvo::Error::create(code, line, column, s.sourceId));
}

void reportExpressionErrorAfterPrevToken(ParserState& s) {
    Token prev = peekPrevToken(s);
    if (prev.type == TokenType::NoPreviousToken) {
        reportError(s, Korvo::SyntaxError::InvalidExpression, 0, 0);
        return;
    }
    reportError(s, Korvo::SyntaxError::InvalidExpression, prev.line, prev.column + prev.lexeme.size());
}

// Skips whole lines, starting with the next token's line, while they start
// right of `column`. The end-of-input token is never skipped.
void sync_from_curr_line_to_next_indent_leq(ParserState& s, size_t column) {
    while (true) {
        if (pastEnd(s)) return;
        if (s.next->column <= column || s.next->type == TokenType::EndOfFile) return;
        size_t line = s.next->line;
        while (s.next < s.end && s.next->line == line && s.next->type != TokenType::EndOfFile) ++s.next;
    }
}

void sync_from_next_line_to_next_indent_leq(ParserState& s, size_t column) {
    if (pastEnd(s)) return;
    size_t line = s.next->line;
    while (s.next < s.end && s.next->line == line && s.next->type != TokenType::EndOfFile) ++s.next;
    sync_from_curr_line_to_next_indent_leq(s, column);
}

Token absentToken() {
    return Korvo::Token::None();
}

Korvo::ModelDeclPtr createSimpleModelDeclaration(const Token& qualifier, const Token& name) {
    return Korvo::ModelDeclaration::create(qualifier, name, absentToken(), {}, {}, {});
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

Korvo::DocPtr document(ParserState& s) {
    std::vector<Korvo::NodePtr> members;
    while (peekType(s) != TokenType::EndOfFile) {
        if (auto member = documentMember(s)) members.push_back(std::move(member));
    }
    return Korvo::Document::create(s.sourceId, members);
}

DepthGuard::DepthGuard(ParserState& s) : state(s) {
    ++state.depth;
}

DepthGuard::~DepthGuard() {
    --state.depth;
}

bool DepthGuard::ok() const {
    return state.depth <= Korvo::Parser::kMaxNestingDepth;
}

}  // namespace ParserImpl

namespace Korvo {

DocPtr Parser::parseDocument(const char* data, size_t size, std::string sourceId, ErrorReporter& reporter) {
    std::vector<Token> tokens = Lexer::tokenize(data, size, sourceId, reporter);
    return parseDocumentFromTokens(tokens, std::move(sourceId), reporter);
}

DocPtr Parser::parseDocument(std::string source, std::string sourceId, ErrorReporter& reporter) {
    return parseDocument(source.data(), source.size(), std::move(sourceId), reporter);
}

DocPtr Parser::parseDocumentFromTokens(const std::vector<Token>& tokens, std::string sourceId,
                                       ErrorReporter& reporter) {
    const Token* begin = tokens.data();
    ParserImpl::ParserState state{begin, begin, begin + tokens.size(), std::move(sourceId), reporter};
    return ParserImpl::document(state);
}

}  // namespace Korvo
