// Expressions: four precedence levels, literals and names, parentheses,
// arrays and postfix chains. An expression ends with its line unless a
// parenthesis or array bracket is open.

#include "korvo.error/NoteTexts.h"
#include "korvo.error/ErrorCodes.h"
#include "korvo.nodes/Array.h"
#include "korvo.nodes/BinaryOp.h"
#include "korvo.nodes/Call.h"
#include "korvo.nodes/Constant.h"
#include "korvo.nodes/Expression.h"
#include "korvo.nodes/Indexing.h"
#include "korvo.nodes/MemberAccess.h"
#include "korvo.nodes/Unary.h"
#include "korvo.parser/Parser.h"
#include "korvo.parser/ParserImpl.h"

#include <algorithm>

namespace ParserImpl {

namespace SyntaxError = Korvo::SyntaxError;

namespace {

using Brackets = std::vector<TokenType>;

// An expression with the depth to which a walk over it must nest: each
// operand nests one level deeper, except the left operand of a binary
// operation, which walkers take in a loop. A sum of any length therefore
// stays flat, while postfix chains count like bracket nesting.
struct Parsed {
    Korvo::ExprPtr expression;
    size_t height = 0;
    explicit operator bool() const { return expression != nullptr; }
};

Parsed term(ParserState& s, size_t& line, Brackets& brackets);

// Fails with NestingLimitReached at `token` when a node of `height` would be too deep.
bool heightAllowed(ParserState& s, size_t height, const SourceToken& token) {
    if (height <= Korvo::Parser::kMaxNestingDepth) return true;
    reportError(s, SyntaxError::NestingLimitReached, at(token));
    return false;
}

// The line a multi-line string ends on.
size_t lastLineOf(const ParserState& s, const SourceToken& t) {
    const char* text = s.text + t.offset;
    return t.line + static_cast<size_t>(std::count(text, text + t.length, '\n'));
}

inline SourceToken take(ParserState& s, size_t& line) {
    SourceToken t = consume(s);
    line = t.type == TokenType::MultilineString ? lastLineOf(s, t) : t.line;
    return t;
}

bool isConstantKind(TokenType type) {
    switch (type) {
        case TokenType::Identifier:
        case TokenType::StringLiteral:
        case TokenType::Number:
        case TokenType::True:
        case TokenType::False:
        case TokenType::MultilineString:
        case TokenType::AtString: return true;
        default: return false;
    }
}

// Consumes a closing bracket of `kind` and pops it; a mismatch is reported.
bool closeBracket(ParserState& s, size_t& line, Brackets& brackets, TokenType kind,
                  SourceToken& closing) {
    closing = take(s, line);
    if (brackets.empty() || brackets.back() != kind) {
        reportError(s, SyntaxError::InvalidExpression, at(closing));
        return false;
    }
    brackets.pop_back();
    return true;
}

// parenthesised-expression:
//   '(' term ')'
// Inside the parentheses the expression may run over any number of lines.
Parsed parenthesised(ParserState& s, size_t& line, Brackets& brackets) {
    const SourceToken& open = take(s, line);
    brackets.push_back(TokenType::LeftParen);
    Parsed inner = term(s, line, brackets);
    if (!inner) return {};
    if (!check_expr(s, line, brackets, TokenType::RightParen)) {
        reportExpressionErrorAfterPrevToken(s);
        return {};
    }
    SourceToken close;
    bool matched = closeBracket(s, line, brackets, TokenType::LeftParen, close);
    inner.expression->setFirstToken(s.token(open));
    inner.expression->setLastToken(s.token(close));
    if (!matched) return {};
    return inner;
}

// array-literal:
//   '[' [term (',' term)*] ']'
// Inside the brackets the elements may run over any number of lines.
Parsed arrayLiteral(ParserState& s, size_t& line, Brackets& brackets) {
    const SourceToken& open = take(s, line);
    brackets.push_back(TokenType::LeftBracket);
    ListBuilder<Korvo::ExprPtr> elements(s.expressionStack);
    size_t height = 0;
    if (!check_expr(s, line, brackets, TokenType::RightBracket)) {
        while (true) {
            Parsed element = term(s, line, brackets);
            if (!element) return {};
            height = std::max(height, element.height);
            elements.push(std::move(element.expression));
            if (check_expr(s, line, brackets, TokenType::Comma)) {
                take(s, line);
                continue;
            }
            if (check_expr(s, line, brackets, TokenType::RightBracket)) break;
            reportExpressionErrorAfterPrevToken(s);
            return {};
        }
    }
    SourceToken close;
    if (!closeBracket(s, line, brackets, TokenType::LeftBracket, close)) return {};
    return {Korvo::Array::create(elements.take(), s.token(open), s.token(close)), height + 1};
}

// primary:
//   identifier | number | string | multi-line-string | at-string | 'true' | 'false'
//   parenthesised-expression
//   array-literal
Parsed primary(ParserState& s, size_t& line, Brackets& brackets) {
    TokenType type = peekType(s);
    if (isConstantKind(type)) {
        const SourceToken& t = take(s, line);
        if (t.type != TokenType::AtString) return {Korvo::Constant::create(s.position(t), s.lexeme(t)), 1};
        Token resolved = s.token(t);
        resolve_at_string(s, resolved);
        return {Korvo::Constant::create(std::move(resolved)), 1};
    }
    if (type == TokenType::LeftParen) return parenthesised(s, line, brackets);
    if (type == TokenType::LeftBracket) return arrayLiteral(s, line, brackets);
    // On the expression's line, wherever the token stands.
    reportError(s, SyntaxError::InvalidExpression, Position{line, peekColumn(s)});
    return {};
}

// call, after its callee:
//   '(' [term (',' term)*] ')'
// A comma may end a line but not start one.
Parsed call(ParserState& s, size_t& line, Brackets& brackets, Parsed callee) {
    const SourceToken& open = take(s, line);
    brackets.push_back(TokenType::LeftParen);
    ListBuilder<Korvo::ExprPtr> arguments(s.expressionStack);
    size_t height = callee.height;
    if (!check_expr(s, line, brackets, TokenType::RightParen)) {
        while (true) {
            Parsed argument = term(s, line, brackets);
            if (!argument) return {};
            height = std::max(height, argument.height);
            arguments.push(std::move(argument.expression));
            if (!check(s, TokenType::Comma, line)) break;
            take(s, line);
        }
    }
    if (!check_expr(s, line, brackets, TokenType::RightParen)) {
        reportExpressionErrorAfterPrevToken(s);
        return {};
    }
    SourceToken close;
    bool matched = closeBracket(s, line, brackets, TokenType::LeftParen, close);
    auto node = Korvo::Call::create(std::move(callee.expression), arguments.take());
    node->setFirstTokenOf(*node->receiverRef());
    node->setLastToken(s.token(close));
    if (!matched || !heightAllowed(s, height + 1, open)) return {};
    return {std::move(node), height + 1};
}

// member-access, after its receiver:
//   '.' identifier
// The name follows on the dot's line, even inside brackets.
Parsed memberAccess(ParserState& s, size_t& line, Brackets& brackets, Parsed receiver) {
    const SourceToken& dot = take(s, line);
    (void)brackets;
    if (!check(s, TokenType::Identifier, line)) {
        reportExpressionErrorAfterPrevToken(s);
        return {};
    }
    const SourceToken& name = take(s, line);
    if (!heightAllowed(s, receiver.height + 1, dot)) return {};
    auto node = Korvo::MemberAccess::create(std::move(receiver.expression), s.token(name));
    node->setFirstTokenOf(*node->receiverRef());
    node->setLastToken(node->getMemberToken());
    return {std::move(node), receiver.height + 1};
}

// indexing, after its receiver:
//   '[' term ']'
// The index opens no bracket of its own: it ends with the line unless an
// enclosing bracket is open.
Parsed indexing(ParserState& s, size_t& line, Brackets& brackets, Parsed receiver) {
    const SourceToken& open = take(s, line);
    Parsed index = term(s, line, brackets);
    if (!index) return {};
    if (check_expr(s, line, brackets, TokenType::RightBracket)) {
        const SourceToken& close = take(s, line);
        size_t height = std::max(receiver.height, index.height) + 1;
        if (!heightAllowed(s, height, open)) return {};
        auto node = Korvo::Indexing::create(std::move(receiver.expression), std::move(index.expression));
        node->setFirstTokenOf(*node->receiverRef());
        node->setLastToken(s.token(close));
        return {std::move(node), height};
    }
    if (check_not_expr(s, line, brackets, TokenType::RightBracket)) {
        reportError(s, SyntaxError::InvalidSyntax, atNext(s));
    } else {
        reportExpressionErrorAfterPrevToken(s);
    }
    return {};
}

// unary:
//   '-' unary
//   primary (call | member-access | indexing)*
// The postfix operations bind tighter than the minus.
Parsed unary(ParserState& s, size_t& line, Brackets& brackets) {
    DepthGuard guard(s);
    if (!guard.ok()) {
        // Nesting deeper than the limit is refused before it can recurse further.
        reportError(s, SyntaxError::NestingLimitReached, atNext(s));
        return {};
    }
    if (check_expr(s, line, brackets, TokenType::Minus)) {
        const SourceToken& minus = take(s, line);
        Parsed operand = unary(s, line, brackets);
        if (!operand) return {};
        return {Korvo::Unary::create(s.token(minus), std::move(operand.expression)), operand.height + 1};
    }
    if (atEnd(s) || !(current(s).line == line || !brackets.empty())) {
        reportExpressionErrorAfterPrevToken(s);
        return {};
    }
    Parsed node = primary(s, line, brackets);
    if (!node) return {};
    while (true) {
        if (check_expr(s, line, brackets, TokenType::LeftParen)) {
            node = call(s, line, brackets, std::move(node));
        } else if (check_expr(s, line, brackets, TokenType::Dot)) {
            node = memberAccess(s, line, brackets, std::move(node));
        } else if (check_expr(s, line, brackets, TokenType::LeftBracket)) {
            node = indexing(s, line, brackets, std::move(node));
        } else {
            return node;
        }
        if (!node) return {};
    }
}

// One left-associative binary level over `operand`.
template <typename Operand>
Parsed binaryLevel(ParserState& s, size_t& line, Brackets& brackets, TokenType a, TokenType b, Operand operand) {
    Parsed left = operand(s, line, brackets);
    if (!left) return {};
    while (check2_expr(s, line, brackets, a, b)) {
        const SourceToken& symbol = take(s, line);
        Parsed right = operand(s, line, brackets);
        if (!right) return {};
        size_t height = std::max(left.height, right.height + 1);
        if (!heightAllowed(s, height, symbol)) return {};
        auto node = Korvo::BinaryOp::create(std::move(left.expression), std::move(right.expression), s.token(symbol));
        node->setFirstTokenOf(*node->lhsRef());
        node->setLastTokenOf(*node->rhsRef());
        left = {std::move(node), height};
    }
    return left;
}

// The levels as function objects, so that each level's loop is compiled
// into the one above rather than called through a pointer.

// factor:
//   unary (('*' | '/') unary)*
Parsed factor(ParserState& s, size_t& line, Brackets& brackets) {
    auto operand = [](ParserState& s, size_t& line, Brackets& brackets) { return unary(s, line, brackets); };
    return binaryLevel(s, line, brackets, TokenType::Star, TokenType::Slash, operand);
}

// term:
//   factor (('+' | '-') factor)*
// An operator continues the expression only on its line, or inside brackets.
Parsed term(ParserState& s, size_t& line, Brackets& brackets) {
    auto operand = [](ParserState& s, size_t& line, Brackets& brackets) { return factor(s, line, brackets); };
    return binaryLevel(s, line, brackets, TokenType::Plus, TokenType::Minus, operand);
}

}  // namespace

namespace {

bool isWholeNumber(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

// A whole number, a comma and digits, with no blank between, was meant as
// a number with a decimal point: the note says which.
std::string decimalCommaNote(ParserState& s) {
    const SourceToken before = peekPrevToken(s);
    if (before.type != TokenType::Number || peekType(s) != TokenType::Comma || !has(s, 1)) return std::string();
    const SourceToken& comma = *s.next;
    const SourceToken& after = *(s.next + 1);
    if (comma.offset != before.offset + before.length || after.type != TokenType::Number ||
        after.offset != comma.offset + 1 || !isWholeNumber(s.lexeme(before)) || !isWholeNumber(s.lexeme(after)))
        return std::string();
    return Korvo::NoteTexts::decimalComma(std::string(s.lexeme(before)) + "." + std::string(s.lexeme(after)));
}

// expression:
//   term
Korvo::ExprPtr expression(ParserState& s, size_t line) {
    s.brackets.clear();
    size_t expressionLine = line;
    return term(s, expressionLine, s.brackets).expression;
}

// value-to-line-end:
//   expression, with nothing after it on the statement's line
Korvo::ExprPtr valueToLineEnd(ParserState& s, size_t line, size_t column) {
    Korvo::ExprPtr value = expression(s, line);
    if (!value) return skip(s, column);
    if (peekLine(s) == line && peekType(s) != TokenType::EndOfFile) {
        reportError(s, SyntaxError::InvalidExpression, atNext(s), decimalCommaNote(s));
        return skip(s, column);
    }
    return value;
}

}  // namespace ParserImpl
