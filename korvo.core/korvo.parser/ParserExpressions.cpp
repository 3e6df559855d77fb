// Expressions: four precedence levels, literals and names, parentheses,
// arrays and postfix chains. An expression ends with its line unless a
// parenthesis or array bracket is open.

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

namespace SE = Korvo::SyntaxError;

namespace {

using Brackets = std::vector<TokenType>;

// An expression with the height of its tree, so that long operator and
// postfix chains are bounded like bracket nesting.
struct Parsed {
    Korvo::ExprPtr expr;
    size_t height = 0;
    explicit operator bool() const { return expr != nullptr; }
};

Parsed term(ParserState& s, size_t& line, Brackets& brackets);

// Fails with 10016 at `at` when a node of `height` would be too deep.
bool heightAllowed(ParserState& s, size_t height, const Token& at) {
    if (height <= Korvo::Parser::kMaxNestingDepth) return true;
    reportError(s, SE::InvalidExpression, at.line, at.column);
    return false;
}

size_t lastLineOf(const Token& t) {
    if (t.type != TokenType::MultilineString) return t.line;
    return t.line + static_cast<size_t>(std::count(t.lexeme.begin(), t.lexeme.end(), '\n'));
}

Token take(ParserState& s, size_t& line) {
    Token t = consume(s);
    line = lastLineOf(t);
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
bool closeBracket(ParserState& s, size_t& line, Brackets& brackets, TokenType kind, Token& closing) {
    closing = take(s, line);
    if (brackets.empty() || brackets.back() != kind) {
        reportError(s, SE::InvalidExpression, closing.line, closing.column);
        return false;
    }
    brackets.pop_back();
    return true;
}

Parsed parenthesised(ParserState& s, size_t& line, Brackets& brackets) {
    Token open = take(s, line);
    brackets.push_back(TokenType::LeftParen);
    Parsed inner = term(s, line, brackets);
    if (!inner) return {};
    if (!check_expr(s, line, brackets, TokenType::RightParen)) {
        reportExpressionErrorAfterPrevToken(s);
        return {};
    }
    Token close;
    bool matched = closeBracket(s, line, brackets, TokenType::LeftParen, close);
    inner.expr->setFirstToken(open);
    inner.expr->setLastToken(close);
    if (!matched) return {};
    return inner;
}

Parsed arrayLiteral(ParserState& s, size_t& line, Brackets& brackets) {
    Token open = take(s, line);
    brackets.push_back(TokenType::LeftBracket);
    std::vector<Korvo::ExprPtr> elements;
    size_t height = 0;
    if (!check_expr(s, line, brackets, TokenType::RightBracket)) {
        while (true) {
            Parsed element = term(s, line, brackets);
            if (!element) return {};
            height = std::max(height, element.height);
            elements.push_back(std::move(element.expr));
            if (check_expr(s, line, brackets, TokenType::Comma)) {
                take(s, line);
                continue;
            }
            if (check_expr(s, line, brackets, TokenType::RightBracket)) break;
            reportExpressionErrorAfterPrevToken(s);
            return {};
        }
    }
    Token close;
    if (!closeBracket(s, line, brackets, TokenType::LeftBracket, close)) return {};
    return {Korvo::Array::create(elements, open, close), height + 1};
}

Parsed primary(ParserState& s, size_t& line, Brackets& brackets) {
    TokenType type = peekType(s);
    if (isConstantKind(type)) {
        Token t = take(s, line);
        if (t.type == TokenType::AtString) resolve_at_string(s, t);
        return {Korvo::Constant::create(t), 1};
    }
    if (type == TokenType::LeftParen) return parenthesised(s, line, brackets);
    if (type == TokenType::LeftBracket) return arrayLiteral(s, line, brackets);
    reportError(s, SE::InvalidExpression, line, peekColumn(s));
    return {};
}

Parsed call(ParserState& s, size_t& line, Brackets& brackets, Parsed callee) {
    Token open = take(s, line);
    brackets.push_back(TokenType::LeftParen);
    std::vector<Korvo::ExprPtr> arguments;
    size_t height = callee.height;
    if (!check_expr(s, line, brackets, TokenType::RightParen)) {
        while (true) {
            Parsed argument = term(s, line, brackets);
            if (!argument) return {};
            height = std::max(height, argument.height);
            arguments.push_back(std::move(argument.expr));
            if (!check(s, TokenType::Comma, line)) break;
            take(s, line);
        }
    }
    if (!check_expr(s, line, brackets, TokenType::RightParen)) {
        reportExpressionErrorAfterPrevToken(s);
        return {};
    }
    Token close;
    bool matched = closeBracket(s, line, brackets, TokenType::LeftParen, close);
    auto node = Korvo::Call::create(callee.expr, arguments);
    node->setFirstToken(callee.expr->getFirstToken());
    node->setLastToken(close);
    if (!matched || !heightAllowed(s, height + 1, open)) return {};
    return {node, height + 1};
}

Parsed memberAccess(ParserState& s, size_t& line, Brackets& brackets, Parsed receiver) {
    Token dot = take(s, line);
    (void)brackets;
    if (!check(s, TokenType::Identifier, line)) {
        reportExpressionErrorAfterPrevToken(s);
        return {};
    }
    Token name = take(s, line);
    if (!heightAllowed(s, receiver.height + 1, dot)) return {};
    auto node = Korvo::MemberAccess::create(receiver.expr, name);
    node->setFirstToken(receiver.expr->getFirstToken());
    node->setLastToken(name);
    return {node, receiver.height + 1};
}

Parsed indexing(ParserState& s, size_t& line, Brackets& brackets, Parsed receiver) {
    Token open = take(s, line);
    Parsed index = term(s, line, brackets);
    if (!index) return {};
    if (check_expr(s, line, brackets, TokenType::RightBracket)) {
        Token close = take(s, line);
        size_t height = std::max(receiver.height, index.height) + 1;
        if (!heightAllowed(s, height, open)) return {};
        auto node = Korvo::Indexing::create(receiver.expr, index.expr);
        node->setFirstToken(receiver.expr->getFirstToken());
        node->setLastToken(close);
        return {node, height};
    }
    if (check_not_expr(s, line, brackets, TokenType::RightBracket)) {
        reportError(s, SE::InvalidSyntax, peekLine(s), peekColumn(s));
    } else {
        reportExpressionErrorAfterPrevToken(s);
    }
    return {};
}

Parsed unary(ParserState& s, size_t& line, Brackets& brackets) {
    DepthGuard guard(s);
    if (!guard.ok()) {
        // Nesting deeper than the limit is refused before it can recurse further.
        reportError(s, SE::InvalidExpression, peekLine(s), peekColumn(s));
        return {};
    }
    if (check_expr(s, line, brackets, TokenType::Minus)) {
        Token minus = take(s, line);
        Parsed operand = unary(s, line, brackets);
        if (!operand) return {};
        return {Korvo::Unary::create(minus, operand.expr), operand.height + 1};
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
        Token op = take(s, line);
        Parsed right = operand(s, line, brackets);
        if (!right) return {};
        size_t height = std::max(left.height, right.height) + 1;
        if (!heightAllowed(s, height, op)) return {};
        auto node = Korvo::BinaryOp::create(left.expr, right.expr, op);
        node->setFirstToken(left.expr->getFirstToken());
        node->setLastToken(right.expr->getLastToken());
        left = {node, height};
    }
    return left;
}

Parsed factor(ParserState& s, size_t& line, Brackets& brackets) {
    return binaryLevel(s, line, brackets, TokenType::Star, TokenType::Slash, unary);
}

Parsed term(ParserState& s, size_t& line, Brackets& brackets) {
    return binaryLevel(s, line, brackets, TokenType::Plus, TokenType::Minus, factor);
}

}  // namespace

Korvo::ExprPtr expression(ParserState& s, size_t line) {
    Brackets brackets;
    size_t exprLine = line;
    return term(s, exprLine, brackets).expr;
}

}  // namespace ParserImpl
