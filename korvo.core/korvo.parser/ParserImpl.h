#pragma once
// Internals of the parser shared by its source files: the cursor state and
// the rule functions. Not part of the public interface.

#include "korvo.nodes/NodePtrs.h"
#include "korvo.nodes/Token.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Korvo {
class ErrorReporter;
}

namespace ParserImpl {

using Korvo::Token;
using Korvo::TokenType;

// The cursor of one parse; it does not own the tokens.
struct ParserState {
    const Token* next;
    const Token* first;
    const Token* end;
    std::string sourceId;
    Korvo::ErrorReporter& reporter;
    // Current recursion depth of nested rules, bounded by the nesting limit.
    size_t depth = 0;
};

// Cursor operations.
TokenType peekType(ParserState& s);
size_t peekLine(ParserState& s);
size_t peekColumn(ParserState& s);
TokenType peekNextType(ParserState& s);
Token peekPrevToken(ParserState& s);
bool atEnd(ParserState& s);
bool check(ParserState& s, TokenType type, size_t line);
bool check2(ParserState& s, TokenType a, TokenType b, size_t line);
bool check_expr(ParserState& s, size_t line, const std::vector<TokenType>& brackets, TokenType type);
bool check2_expr(ParserState& s, size_t line, const std::vector<TokenType>& brackets, TokenType a, TokenType b);
bool check_not_expr(ParserState& s, size_t line, const std::vector<TokenType>& brackets, TokenType type);
bool match(ParserState& s, TokenType type, size_t line);
bool match_expr(ParserState& s, size_t line, const std::vector<TokenType>& brackets, TokenType type);
void advance(ParserState& s);
Token consume(ParserState& s);
// The next token itself; only valid when not at the end.
const Token& current(ParserState& s);

// Diagnostics.
void reportError(ParserState& s, unsigned long code, unsigned long line, unsigned long column);
void reportExpressionErrorAfterPrevToken(ParserState& s);

// Resynchronisation.
void sync_from_curr_line_to_next_indent_leq(ParserState& s, size_t column);
void sync_from_next_line_to_next_indent_leq(ParserState& s, size_t column);

Token absentToken();
Korvo::ModelDeclPtr createSimpleModelDeclaration(const Token& qualifier, const Token& name);
void resolve_at_string(ParserState& s, Token& token);

// Rules.
Korvo::DocPtr document(ParserState& s);
Korvo::NodePtr documentMember(ParserState& s);
Korvo::AnnotationPtr annotation(ParserState& s);
std::vector<Token> symbolSegments(ParserState& s, size_t line, bool& error);
std::vector<Token> typeSegments(ParserState& s, size_t line, bool& error);
bool parameters(ParserState& s, const Token& open, size_t line, std::vector<Korvo::ParamPtr>& params);
// What follows the name of a method or operator on its line: the parameter
// list and an optional `-> Type`; false once it has reported.
bool signature(ParserState& s, const Token& name, std::vector<Korvo::ParamPtr>& params,
               std::vector<Token>& returnType);
Korvo::ModelDeclPtr modelDeclaration(ParserState& s, const Token& qualifier, Token& name,
                                     const Token& extendsQualifier,
                                     std::optional<std::vector<Token>> extendsSegments);
Korvo::VarAssignPtr varAssignment(ParserState& s);
Korvo::ExprPtr expression(ParserState& s, size_t line);

// Counts one level of nesting for as long as it lives; `ok()` is false when
// the limit is passed, and the guarded rule must then report and fail.
class DepthGuard {
public:
    explicit DepthGuard(ParserState& s);
    ~DepthGuard();
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
    bool ok() const;

private:
    ParserState& state;
};

}  // namespace ParserImpl
