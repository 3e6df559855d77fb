#pragma once
// Internals of the parser shared by its source files: the cursor state and
// the rule functions. Not part of the public interface.
//
// Names are lowerCamelCase, but for the cursor operations that end in
// `_expr`, the two resynchronisation routines and `resolve_at_string`, which
// keep their established names; what their abbreviations stand for is said
// where they are declared.

#include "korvo.nodes/NodePtrs.h"
#include "korvo.nodes/Token.h"
#include "korvo.nodes/TokenPath.h"
#include "korvo.parser/Parser.h"
#include "korvo.parser/SourceToken.h"

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Korvo {
class ErrorReporter;
class Lexer;
}

namespace ParserImpl {

using Korvo::SourceToken;
using Korvo::Token;
using Korvo::TokenType;

// Tokens the lexer gives at a time.
constexpr size_t kWindowTokens = 64;

// The cursor of one parse over a window of tokens: the lexer fills the
// window as the cursor moves on, and the tokens behind the cursor are dropped
// then, all but the one before it. So no pointer into the window outlives a
// cursor operation: rules keep tokens by value.
struct ParserState {
    const SourceToken* next;
    const SourceToken* first;  // the window's start; the cursor at it has no previous token
    const SourceToken* end;
    const char* text;
    std::string sourceId;
    Korvo::ErrorReporter& reporter;
    // Gives further tokens into `window`; null when `tokens` holds all of them.
    Korvo::Lexer* lexer = nullptr;
    // Kept in the state rather than on the heap: a parse of a short document
    // then takes no block for its tokens.
    std::array<SourceToken, kWindowTokens> window;
    std::vector<SourceToken> tokens;
    // Current recursion depth of nested rules, bounded by the nesting limit.
    size_t depth = 0;
    // Where the latest top-level member began, for the note of a line
    // indented under one whose colon was forgotten.
    std::uint32_t memberLine = 0;
    std::uint32_t memberColumn = 0;
    // Open brackets of the expression being parsed, innermost last.
    std::vector<TokenType> brackets;
    // The lists being parsed, each on the stack of its item type (see ListBuilder).
    std::vector<Korvo::NodePtr> nodeStack;
    std::vector<Korvo::VarAssignPtr> assignmentStack;
    std::vector<Korvo::AnnotationPtr> annotationStack;
    std::vector<Korvo::ExprPtr> expressionStack;
    std::vector<Korvo::ParamPtr> parameterStack;

    ParserState(const char* text, std::string sourceId, Korvo::ErrorReporter& reporter)
        : next(nullptr), first(nullptr), end(nullptr), text(text), sourceId(std::move(sourceId)),
          reporter(reporter) {}

    // The token with its own copy of its text, for a node to keep.
    Token token(const SourceToken& t) const { return Token(t.type, text + t.offset, t.length, t.line, t.column); }
    // Where the token stands, and its text in the source.
    Korvo::TokenPosition position(const SourceToken& t) const { return {t.type, t.line, t.column}; }
    std::string_view lexeme(const SourceToken& t) const { return {text + t.offset, t.length}; }
    // Adds the token to a dotted name being gathered.
    void addTo(Korvo::TokenPath::Builder& path, const SourceToken& t) const {
        path.add(t.type, lexeme(t), t.line, t.column);
    }
};

// Makes the token `ahead` places after the cursor readable when the input
// holds it, lexing further; false when the tokens end before it.
bool fetch(ParserState& s, size_t ahead);

// True when the token `ahead` places after the cursor exists.
inline bool has(ParserState& s, size_t ahead = 0) {
    return static_cast<size_t>(s.end - s.next) > ahead || fetch(s, ahead);
}

// The items of one list being parsed, gathered on a stack that the whole
// parse shares, so that a finished list is one allocation of its exact size.
// Lists nest: an inner list is taken before the outer one grows again.
template <typename Item>
class ListBuilder {
public:
    explicit ListBuilder(std::vector<Item>& stack) : stack(stack), base(stack.size()) {}
    ~ListBuilder() { stack.resize(base); }
    ListBuilder(const ListBuilder&) = delete;
    ListBuilder& operator=(const ListBuilder&) = delete;

    void push(Item item) { stack.push_back(std::move(item)); }
    bool empty() const { return stack.size() == base; }
    std::vector<Item> take() {
        std::vector<Item> items(std::make_move_iterator(stack.begin() + static_cast<std::ptrdiff_t>(base)),
                                std::make_move_iterator(stack.end()));
        stack.resize(base);
        return items;
    }

private:
    std::vector<Item>& stack;
    size_t base;
};

// Logs that the tokens ran out before their end-of-input token.
void logEndOfTokens(const ParserState& s);

// True when the cursor is at the end; logs that once for the calling operation.
inline bool pastEnd(ParserState& s) {
    if (has(s)) return false;
    logEndOfTokens(s);
    return true;
}

// Cursor operations.
inline bool atEnd(ParserState& s) {
    return !has(s);
}

inline TokenType peekType(ParserState& s) {
    return pastEnd(s) ? TokenType::EndOfFile : s.next->type;
}

inline size_t peekLine(ParserState& s) {
    return pastEnd(s) ? 0 : s.next->line;
}

inline size_t peekColumn(ParserState& s) {
    return pastEnd(s) ? 0 : s.next->column;
}

TokenType peekNextType(ParserState& s);
// The token before the next one, or a no-previous-token marker.
SourceToken peekPrevToken(ParserState& s);

// Whether the next token is of `type` and on `line`; check2 is the same for
// either of two types.
inline bool check(ParserState& s, TokenType type, size_t line) {
    return !pastEnd(s) && s.next->type == type && s.next->line == line;
}

inline bool check2(ParserState& s, TokenType a, TokenType b, size_t line) {
    return !pastEnd(s) && (s.next->type == a || s.next->type == b) && s.next->line == line;
}

// The next token continues an expression: on its line, or inside brackets.
inline bool continues(const SourceToken& t, size_t line, const std::vector<TokenType>& brackets) {
    return t.line == line || !brackets.empty();
}

// The same within an expression (`_expr`), which continues past its line
// while a bracket is open; check_not_expr asks for any type but `type`.
inline bool check_expr(ParserState& s, size_t line, const std::vector<TokenType>& brackets, TokenType type) {
    return !pastEnd(s) && s.next->type == type && continues(*s.next, line, brackets);
}

inline bool check2_expr(ParserState& s, size_t line, const std::vector<TokenType>& brackets, TokenType a,
                        TokenType b) {
    return !pastEnd(s) && (s.next->type == a || s.next->type == b) && continues(*s.next, line, brackets);
}

inline bool check_not_expr(ParserState& s, size_t line, const std::vector<TokenType>& brackets, TokenType type) {
    return !pastEnd(s) && s.next->type != type && continues(*s.next, line, brackets);
}

inline bool match(ParserState& s, TokenType type, size_t line) {
    if (!check(s, type, line)) return false;
    ++s.next;
    return true;
}

inline bool match_expr(ParserState& s, size_t line, const std::vector<TokenType>& brackets, TokenType type) {
    if (!check_expr(s, line, brackets, type)) return false;
    ++s.next;
    return true;
}

inline void advance(ParserState& s) {
    if (!pastEnd(s)) ++s.next;
}

// The marker of no previous token.
const SourceToken& noPreviousToken();

// The next token, which the cursor then passes. At the end, a
// no-previous-token marker.
inline SourceToken consume(ParserState& s) {
    if (pastEnd(s)) return noPreviousToken();
    return *s.next++;
}

// The next token itself; only valid when not at the end, and until the
// cursor moves.
inline const SourceToken& current(ParserState& s) {
    return *s.next;
}

// Where a diagnostic points. Every position is named after the token it is
// taken from, never counted out by hand at the call.
struct Position {
    size_t line;
    size_t column;
};

// At the token itself.
inline Position at(const SourceToken& t) {
    return {t.line, t.column};
}
inline Position at(const Token& t) {
    return {t.line, t.column};
}

// The column just past the token's last byte: where what should follow it
// directly would stand.
inline Position justAfter(const SourceToken& t) {
    return {t.line, t.column + t.length};
}
inline Position justAfter(const Token& t) {
    return {t.line, t.column + t.lexeme.size()};
}

// `blanks` columns further: where a word written after that many blanks
// would start.
inline Position afterBlanks(const SourceToken& t, size_t blanks) {
    Position p = justAfter(t);
    p.column += blanks;
    return p;
}

// At the next token; line 0, column 0 at the end of the tokens.
inline Position atNext(ParserState& s) {
    return {peekLine(s), peekColumn(s)};
}

// Diagnostics.
void reportError(ParserState& s, unsigned long code, unsigned long line, unsigned long column);
// The same, with a note at the record's position under the message.
void reportError(ParserState& s, unsigned long code, Position where, const std::string& note);
inline void reportError(ParserState& s, unsigned long code, Position where) {
    reportError(s, code, where.line, where.column);
}
// InvalidExpression just after the token before the cursor; line 0,
// column 0 before the first token.
void reportExpressionErrorAfterPrevToken(ParserState& s);
// UnexpectedEndOfFile when the next token ends the text, else
// UnexpectedEndOfLine: what a statement cut short by the end of its line is.
unsigned long unexpectedEnd(ParserState& s);

// Resynchronisation: skip to the next line that starts at or left of
// `column` ("indent leq": indented less than or equal), judging from the
// next token itself (curr_line) or from the line after its own (next_line).
void sync_from_curr_line_to_next_indent_leq(ParserState& s, size_t column);
void sync_from_next_line_to_next_indent_leq(ParserState& s, size_t column);

// Report and recover: a failed rule reports once, then skips what is left
// of its statement, so that parsing resumes at the next line that starts at
// or left of `column`. Each returns null, for the rule to return.

// Reports, then skips the lines, from the next token's on, that start right
// of `column`.
std::nullptr_t reportAndSkip(ParserState& s, unsigned long code, Position where, size_t column);
// Reports, then skips the rest of the next token's line, wherever it starts,
// and the lines after it that start right of `column`.
std::nullptr_t reportAndSkipLine(ParserState& s, unsigned long code, Position where, size_t column);
// Skips as `reportAndSkip` does, for a rule whose callee has reported.
std::nullptr_t skip(ParserState& s, size_t column);

// The marker of an optional token that the text does not hold.
const SourceToken& absentToken();
Korvo::ModelDeclPtr createSimpleModelDeclaration(ParserState& s, const SourceToken& qualifier,
                                                 const SourceToken& name);
// Turns an at-string token (@"path") into a string literal of the path
// relative to the directory of the source.
void resolve_at_string(ParserState& s, Token& token);

// Rules. The grammar each reads is written above its definition: 'x' is a
// token, [x] optional, x* any number of x, x+ one or more, x | y either.
// A rule lies on one line unless it names the lines it takes.
Korvo::DocPtr document(ParserState& s);
Korvo::NodePtr documentMember(ParserState& s);
Korvo::AnnotationPtr annotation(ParserState& s);
Korvo::TokenPath symbolSegments(ParserState& s, size_t line, bool& error);
Korvo::TokenPath typeSegments(ParserState& s, size_t line, bool& error);
// The parameters on the line of `open`, into `params`; false once it has reported.
bool parameters(ParserState& s, const SourceToken& open, ListBuilder<Korvo::ParamPtr>& params);
// What follows the name of a method or operator on its line: the parameter
// list and an optional `-> Type`; false once it has reported.
bool signature(ParserState& s, const SourceToken& name, ListBuilder<Korvo::ParamPtr>& params,
               Korvo::TokenPath& returnType);
Korvo::ModelDeclPtr modelDeclaration(ParserState& s, const SourceToken& qualifier, const SourceToken& name,
                                     const SourceToken& extendsQualifier, Korvo::TokenPath extendsSegments);
Korvo::VarAssignPtr varAssignment(ParserState& s);
Korvo::ExprPtr expression(ParserState& s, size_t line);
// The value of a statement on `line` that starts in `column`, which must end
// the line; null, with the statement skipped, when it fails or more follows.
Korvo::ExprPtr valueToLineEnd(ParserState& s, size_t line, size_t column);
// The note for a token after a value: "did you mean 0.5?" for 0,5; empty otherwise.
std::string decimalCommaNote(ParserState& s);

// Counts one level of nesting for as long as it lives; `ok()` is false when
// the limit is passed, and the guarded rule must then report and fail.
class DepthGuard {
public:
    explicit DepthGuard(ParserState& s) : state(s) { ++state.depth; }
    ~DepthGuard() { --state.depth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
    bool ok() const { return state.depth <= Korvo::Parser::kMaxNestingDepth; }

private:
    ParserState& state;
};

}  // namespace ParserImpl
